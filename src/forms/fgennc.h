#pragma once
// The NC code picker (combined nomenclature), in the nomenclature's own order.
#include "forms/codepicker.h"

class TfGenNC : public vx::forms::CodePicker {
    Q_OBJECT
public:
    explicit TfGenNC(QWidget* parent = nullptr);
    ~TfGenNC() override;

    vx::data::Dataset* dsNc;
    QLabel* Label1;
    vx::ui::DataGrid* cxGrid1;
    QPushButton* ButtonOK;
};

extern TfGenNC* fGenNC;
