/*
 * A modal picker listing localities with their county and numeric county code, from a named query
 * on conQuv shown in a browse-only grid. Each program-made showing opens the query or refreshes
 * it, so changes since the last showing appear. OK goes through acceptChoice and a double-click
 * accepts, after which the caller reads the current row through the stored field pointers.
 */
#include "forms/flocalitatejudet.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridchoice.h"

TfLocalitateJudet* fLocalitateJudet = nullptr;

using vx::data::FieldType;

TfLocalitateJudet::TfLocalitateJudet(QWidget* parent) : QDialog(parent)
{
    setObjectName("fLocalitateJudet");
    fLocalitateJudet = this;
    setWindowTitle("fLocalitateJudet");
    setModal(true);

    dsLocalitateJudet = vx::data::query(this, "dsLocalitateJudet", dmCon ? dmCon->conQuv : nullptr,
                                        vx::forms::sqlText("localitate_judet"));
    // Field pointers are kept so callers can read the chosen row without looking fields up by
    // name.
    dsLocalitateJudetlocalitate =
        &vx::forms::field(dsLocalitateJudet, "localitate", FieldType::Memo, {.required = true});
    dsLocalitateJudetjudet = &vx::forms::field(dsLocalitateJudet, "judet", FieldType::Memo, {.required = true});
    dsLocalitateJudetcod_num_judet =
        &vx::forms::field(dsLocalitateJudet, "cod_num_judet", FieldType::Memo, {.readOnly = true});
    // cod_num_judet is left out of the update list, matching its read-only field.
    dsLocalitateJudet->setUpdateTable(QString(), {"localitate", "judet"});

    auto* v = new QVBoxLayout(this);
    LabelTitlu = vx::forms::heading(vx::forms::label(this, "LabelTitlu", "Localitati si judete"), 2);
    v->addWidget(LabelTitlu);
    cxGrid1 = vx::forms::make<vx::ui::DataGrid>(this, "cxGrid1");
    vx::forms::setupListGrid(cxGrid1, dsLocalitateJudet, vx::forms::ListRows::BrowseOnly);
    cxGrid1->addColumn("localitate", "localitate", 260);
    cxGrid1->addColumn("judet", "judet", 180);
    cxGrid1->addColumn("cod_num_judet", "cod_num_judet", 110);
    v->addWidget(cxGrid1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // OK while the filter row hides every locality chooses none.
    ButtonOK = vx::forms::button(this, "ButtonOK", "OK", [this] { vx::ui::acceptChoice(*this, {cxGrid1}); });
    ButtonOK->setMinimumWidth(90);
    bottom->addWidget(ButtonOK);
    v->addLayout(bottom);
    // A double-click on a row accepts the dialog as OK does.
    vx::ui::acceptOnDoubleClick(*this, *cxGrid1);
    resize(640, 560);
}

TfLocalitateJudet::~TfLocalitateJudet()
{
    if (fLocalitateJudet == this)
        fLocalitateJudet = nullptr;
}

// Opens the query on the first showing and re-reads it on later ones.
void TfLocalitateJudet::FormShow() { dsLocalitateJudet->openOrRefresh(); }

void TfLocalitateJudet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Window-system shows, such as restoring from minimised, do not refresh the list.
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}
