#pragma once
// The locality picker: localities with their counties; the caller reads the
// chosen row of dsLocalitateJudet after OK.
#include <QDialog>

#include "platform/data/dataset.h"

class QLabel;
class QPushButton;

namespace vx::ui {
class DataGrid;
}

class TfLocalitateJudet : public QDialog {
    Q_OBJECT
public:
    explicit TfLocalitateJudet(QWidget* parent = nullptr);
    ~TfLocalitateJudet() override;

    vx::data::Dataset* dsLocalitateJudet;
    vx::data::Field* dsLocalitateJudetlocalitate;
    vx::data::Field* dsLocalitateJudetjudet;
    vx::data::Field* dsLocalitateJudetcod_num_judet;

    QLabel* LabelTitlu;
    vx::ui::DataGrid* cxGrid1;
    QPushButton* ButtonOK;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TfLocalitateJudet* fLocalitateJudet;
