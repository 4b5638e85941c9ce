#pragma once
// The transporter picker: transporters of the company's declarations of the
// last 365 days with the vehicles and trailers used with each; it preselects
// the caller's values and returns the four chosen texts.
#include <QDialog>
#include <QString>

#include "platform/data/dataset.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace vx::ui {
class DataGrid;
class DbEdit;
}  // namespace vx::ui

class TfTransportatori : public QDialog {
    Q_OBJECT
public:
    explicit TfTransportatori(QWidget* parent = nullptr);
    ~TfTransportatori() override;

    // In: the declaration's values; out after OK: the four boxes' texts.
    QString pDenTransp;
    QString pNrAuto;
    QString pNrRemorca1;
    QString pNrRemorca2;

    // After OK: which of the four values the user chose here. A value is
    // chosen when the user moved its list or clicked one of its rows; what
    // the preselection found or emptied is the caller's own value, not a
    // choice, and neither is the row of a list whose filter row hides it:
    // the caller keeps its value. The transporter is chosen only as a shown
    // row of its list, so that its name, code and country come from that
    // one row. A trailer emptied with "Sterge" is chosen empty.
    struct Chosen {
        bool transporter = false;
        bool vehicle = false;
        bool trailer1 = false;
        bool trailer2 = false;
    };
    Chosen chosen;

    vx::data::Dataset* dsTransportatori;
    vx::data::Field* dsTransportatoritr_den;
    vx::data::Field* dsTransportatoritr_cod_tara;
    vx::data::Field* dsTransportatoritr_cod;
    vx::data::Dataset* dsNrAutoTransp;
    vx::data::Dataset* dsNrRemorca1Transp;
    vx::data::Dataset* dsNrRemorca2Transp;

    QLabel* LabelTitlu;
    vx::ui::DataGrid* cxGrid1;  // transporters
    vx::ui::DataGrid* cxGrid2;  // vehicles
    vx::ui::DataGrid* cxGrid3;  // first trailers
    vx::ui::DataGrid* cxGrid4;  // second trailers
    QGroupBox* GroupBoxDateSelectate;
    vx::ui::DbEdit* cxDBMemoDenTransp;
    vx::ui::DbEdit* cxDBMemoNrAuto;
    vx::ui::DbEdit* cxDBMemoNrRem1;
    vx::ui::DbEdit* cxDBMemoNrRem2;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* ButtonOK;

    void FormShow();
    void ButtonOKClick();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a box shows: the row the user chose in its list; what the dialog
    // opened with (the caller's value the preselection found, or nothing when
    // it found none); or nothing because the user cleared it.
    enum class Box { Follows, Kept, Cleared };
    Box boxes_[4] = {Box::Kept, Box::Kept, Box::Kept, Box::Kept};
    bool preselecting_ = false;
    void transporterMoved();
};

extern TfTransportatori* fTransportatori;
