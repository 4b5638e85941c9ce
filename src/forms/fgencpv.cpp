#include "forms/fgencpv.h"

#include <QLabel>

TfGenCPV* fGenCPV = nullptr;

namespace {

const vx::forms::CodePickerDef kCpv{
    .objectName = "fGenCPV",
    .title = "Lista de coduri CPV (Common Procurement Vocabulary)",
    .datasetName = "dsCpv",
    .sqlName = "n_cpv",
    .fields = {"cod_cpv", "den_cpv_ro"},
    .columns = {{.field = "cod_cpv", .caption = "cod_cpv", .width = 140},
                {.field = "den_cpv_ro", .caption = "den_cpv_ro", .width = 620}},
    .okName = "ButtonOk",
};

}  // namespace

TfGenCPV::TfGenCPV(QWidget* parent) : CodePicker(kCpv, parent)
{
    fGenCPV = this;
    dsCpv = list();
    Label1 = findChild<QLabel*>("Label1");
    cxGrid1 = grid();
    ButtonOk = okButton();
}

TfGenCPV::~TfGenCPV()
{
    if (fGenCPV == this)
        fGenCPV = nullptr;
}
