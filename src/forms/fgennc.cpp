#include "forms/fgennc.h"

#include <QLabel>

TfGenNC* fGenNC = nullptr;

namespace {

// Ordered by cnkey: chapters, headings and their subdivisions as the
// nomenclature lists them, which is not the order of the codes.
const vx::forms::CodePickerDef kNc{
    "fGenNC",
    "Lista de coduri NC (Nomenclatura combinata)",
    "dsNc",
    "select cnkey, cod_nc, nbdash, dashes, dm_ro, dm_en, su\nfrom nc\norder by cnkey",
    {"cnkey", "cod_nc", "nbdash", "dashes", "dm_ro", "dm_en", "su"},
    {{"cod_nc", "cod_nc", 140}, {"dm_ro", "den_nc_ro", 620}},
    "ButtonOK",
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
    if (fGenNC == this)
        fGenNC = nullptr;
}
