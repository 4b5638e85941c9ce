#pragma once
// The recent addresses picker: the loading and unloading addresses that the
// company's declarations of one operation type used during the last 100 days
// (by the database server's date), so that a recurring route need not be
// typed again. The operation type decides which of the two lists is offered.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace vx::data {
class Dataset;
}
namespace vx::ui {
class PageControl;
class DataGrid;
}

class TfeTranspLocIncDesc : public QDialog {
    Q_OBJECT
public:
    explicit TfeTranspLocIncDesc(QWidget* parent = nullptr);
    ~TfeTranspLocIncDesc() override;

    // Input: the whole text of the operation type (code, " - ", name).
    QString pCodTipOpTransp;
    // Outputs after OK: the current row of each list, empty when the list was
    // not offered, is empty, shows no row under its filter, or the value is null.
    QString pLiLocalitate, pLiJudet, pLiStrada;
    QString pLdLocalitate, pLdJudet, pLdStrada;

    // Which lists an operation text offers (the whole text, compared exactly).
    struct Offer {
        bool loading = false;
        bool unloading = false;
    };
    static Offer offerFor(const QString& operationText);
    // After OK: which triples the user chose (a shown row of an offered
    // list). A triple not chosen leaves the caller's address as it was; OK
    // without any choice closes the picker as cancelled.
    Offer chosen;

    // ---- components ----
    vx::ui::PageControl* PageControl1;
    vx::data::Dataset* dsLocInc;
    vx::data::Dataset* dsLocDesc;
    vx::ui::DataGrid* cxGridLocInc;
    vx::ui::DataGrid* cxGridLocDesc;
    QPushButton* Button6;

    // ---- handlers ----
    void FormShow();
    void Button6Click();
    void FormClose();

    // Closing by any way runs FormClose.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfeTranspLocIncDesc* feTranspLocIncDesc;
