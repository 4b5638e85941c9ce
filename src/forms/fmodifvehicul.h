#pragma once
// The vehicle change of a declared transport: the user gives the new vehicle
// and trailers and the moment from which they carry the goods, and sends the
// change to ANAF as often as needed. The dialog stays open after each send and
// shows ANAF's answer; it is closed with the window's close box.
#include <QDate>
#include <QDialog>
#include <QString>

#include "forms/chosendeclaration.h"
#include "platform/ui/plainmemo.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vx::ui {
class NullableDateEdit;
}

class TfModifVehicul : public QDialog {
    Q_OBJECT
public:
    explicit TfModifVehicul(QWidget* parent = nullptr);
    ~TfModifVehicul() override;

    // The transport, set by the workspace before each showing.
    QString pPartener;  // for the heading only
    QString pUIT;
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    int pScv = 0;
    // The declaration as the workspace showed it when the dialog was opened:
    // each send stops when another user has changed it since.
    vx::forms::ChosenDeclaration shownDeclaration;

    // ---- components ----
    QLabel* Label1;
    QLabel* Label8;
    QLineEdit* EditNrVehicul;
    QLineEdit* EditNrRem1;
    QLineEdit* EditNrRem2;
    vx::ui::NullableDateEdit* cxDateEditDataModif;
    QCheckBox* CheckBoxPostAvarieAnaf;
    QPlainTextEdit* MemoObs;
    QPushButton* ButtonTrimiteModif;
    vx::ui::PlainMemo* MemoRaspunsAnaf;

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void ButtonTrimiteModifClick();
    void FormClose();

    // Closing by any way (close box, Escape) runs FormClose and hides the dialog.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TfModifVehicul* fModifVehicul;
