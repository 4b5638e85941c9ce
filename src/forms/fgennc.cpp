/*
 * Configures the shared code picker for NC codes and exposes its dataset, title, grid and OK
 * button under this form's member names, while the global pointer follows the live instance.
 */
#include "forms/fgennc.h"

#include <QLabel>

TfGenNC* fGenNC = nullptr;

namespace {

// Listed in the nomenclature's own order (cnkey), not in the order of the codes.
const vx::forms::CodePickerDef kNc{
    .objectName = "fGenNC",
    .title = "Lista de coduri NC (Nomenclatura combinata)",
    .datasetName = "dsNc",
    .sqlName = "nc",
    .fields = {"cnkey", "cod_nc", "nbdash", "dashes", "dm_ro", "dm_en", "su"},
    .columns = {{.field = "cod_nc", .caption = "cod_nc", .width = 140},
                {.field = "dm_ro", .caption = "den_nc_ro", .width = 620}},
    .okName = "ButtonOK",
};

}  // namespace

TfGenNC::TfGenNC(QWidget* parent) : CodePicker(kNc, parent)
{
    fGenNC = this;
    dsNc = list();
    Label1 = findChild<QLabel*>("Label1");
    cxGrid1 = grid();
    ButtonOK = okButton();
}

TfGenNC::~TfGenNC()
{
    // A newer instance's registration is left alone.
    if (fGenNC == this)
        fGenNC = nullptr;
}
