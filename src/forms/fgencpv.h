#pragma once
// The CPV code picker (Common Procurement Vocabulary).
#include "forms/codepicker.h"

class TfGenCPV : public vx::forms::CodePicker {
    Q_OBJECT
public:
    explicit TfGenCPV(QWidget* parent = nullptr);
    ~TfGenCPV() override;

    vx::data::Dataset* dsCpv;
    QLabel* Label1;
    vx::ui::DataGrid* cxGrid1;
    QPushButton* ButtonOk;
};

extern TfGenCPV* fGenCPV;
