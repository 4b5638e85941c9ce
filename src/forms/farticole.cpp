/*
 * Builds an editable two-tab window of articles. One tab lists the articles invoiced in the last
 * six months and the other lists every article. makeList builds both datasets with the same
 * fields, captions, defaults and update table, and only their SQL differs. makeTab builds each
 * tab's button bar and grid from a TabDef, and the constructor copies the returned controls into
 * its members. A search binds the general database's connection string and then opens or refreshes
 * its list. The code cells' buttons run pickCode, which opens the CPV or NC picker and copies the
 * chosen code and name into the current row. Exports on both tabs go through exportTab and share
 * SaveDialog1.
 */
#include "forms/farticole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/fgencpv.h"
#include "forms/fgennc.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/export/gridexport.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/savedialog.h"

// Global handle to the live window. The constructor sets it, and the destructor clears it only
// while it still points at this window.
TfArticole* fArticole = nullptr;

using vx::data::Dataset;
using vx::data::FieldType;
using vx::forms::make;


// ============================================================ articles

// The articles sold (invoiced to customers at home or in the EU) since the
// same day six calendar months ago, by the server's date. The code names come
// from the general database; an NC code may stand on several rows of the
// nomenclature, so each code contributes its first name only, else the
// article would be listed once per row. The company database reaches the
// general one through dblink, with the connection string that the program's
// own settings give (bound as :pConnQuvGen at every search).
const char* const TfArticole::kSqlUltimele6Luni = R"(select a.articol, a.um, a.detaliu_articol, a.cod_ean,
       a.risc_evaziune_fiscala, a.risc_evaziune_fiscala_etransport, a.cod_cpv,
       a.da_nu_stocabil, a.discontinued, a.cod_nc, a.greutate_bruta, a.greutate_neta,
       n_cpv.den_cpv_ro, nc.dm_ro as den_nc_ro
from articol a
inner join (select distinct p.articol
            from doc_poz p
            where p.tip_doc in ('FactCI', 'FactCE')
              and p.data_doc >= (current_date - interval '6 months')::date) v on v.articol = a.articol
left join dblink(cast(:pConnQuvGen as text), 'select cod_cpv, den_cpv_ro from n_cpv')
          as n_cpv(cod_cpv text, den_cpv_ro text) on a.cod_cpv = n_cpv.cod_cpv
left join dblink(cast(:pConnQuvGen as text), 'select distinct on (cod_nc) cod_nc, dm_ro from nc order by cod_nc, cnkey')
          as nc(cod_nc text, dm_ro text) on a.cod_nc = nc.cod_nc
order by a.articol)";

// The same columns and dblink joins as kSqlUltimele6Luni, but without the join on sales, so every
// article is listed.
const char* const TfArticole::kSqlToate = R"(select a.articol, a.um, a.detaliu_articol, a.cod_ean,
       a.risc_evaziune_fiscala, a.risc_evaziune_fiscala_etransport, a.cod_cpv,
       a.da_nu_stocabil, a.discontinued, a.cod_nc, a.greutate_bruta, a.greutate_neta,
       n_cpv.den_cpv_ro, nc.dm_ro as den_nc_ro
from articol a
left join dblink(cast(:pConnQuvGen as text), 'select cod_cpv, den_cpv_ro from n_cpv')
          as n_cpv(cod_cpv text, den_cpv_ro text) on a.cod_cpv = n_cpv.cod_cpv
left join dblink(cast(:pConnQuvGen as text), 'select distinct on (cod_nc) cod_nc, dm_ro from nc order by cod_nc, cnkey')
          as nc(cod_nc text, dm_ro text) on a.cod_nc = nc.cod_nc
order by a.articol)";

namespace {

// Creates a TfGenCPV only when fGenCPV is null, and returns whatever fGenCPV holds afterwards. The
// pointer from new is not kept here.
vx::forms::CodePicker* cpvPicker()
{
    if (!fGenCPV)
        new TfGenCPV;
    return fGenCPV;
}

// Same pattern as cpvPicker, for the NC picker and fGenNC.
vx::forms::CodePicker* ncPicker()
{
    if (!fGenNC)
        new TfGenNC;
    return fGenNC;
}

}  // namespace

// In the CPV picker the name field has the same name as the article's field. For NC, the picker's
// dm_ro goes into den_nc_ro, the alias the SQL gives it.
const TfArticole::CodePick TfArticole::kCpvPick{
    .picker = cpvPicker, .code = "cod_cpv", .name = "den_cpv_ro", .listName = "den_cpv_ro"};
const TfArticole::CodePick TfArticole::kNcPick{
    .picker = ncPicker, .code = "cod_nc", .name = "den_nc_ro", .listName = "dm_ro"};

// Both lists go through this method, so the two tabs declare the same fields and captions and save
// to the same table.
Dataset* TfArticole::makeList(const char* name, const char* sql)
{
    Dataset* ds = vx::data::query(this, name, dmCon ? dmCon->conQuv : nullptr, QString::fromUtf8(sql));
    struct F {
        const char* name;
        FieldType type;
        vx::data::FieldOptions options;
        const char* caption;
    };
    // Each entry gives a field's name, type, options (size, required) and the caption the grid
    // shows.
    static const F fields[] = {
        {"articol", FieldType::String, {.size = 200, .required = true}, "articol"},
        {"um", FieldType::String, {.size = 5}, "um"},
        {"detaliu_articol", FieldType::String, {.size = 100}, "detaliuArticol"},
        {"cod_ean", FieldType::String, {.size = 20}, "codEan"},
        {"risc_evaziune_fiscala", FieldType::Boolean, {}, "riscEvaziune(eFact)"},
        {"risc_evaziune_fiscala_etransport", FieldType::Boolean, {.required = true}, "riscEvaziune(eTransp)"},
        {"cod_cpv", FieldType::String, {.size = 20}, "codCpv"},
        {"da_nu_stocabil", FieldType::Boolean, {}, "daNuStocabil"},
        {"discontinued", FieldType::Boolean, {}, "discontinued"},
        {"cod_nc", FieldType::String, {.size = 23}, "codNc"},
        {"greutate_bruta", FieldType::Float, {}, "greutateBruta"},
        {"greutate_neta", FieldType::Float, {}, "greutateNeta"},
        {"den_cpv_ro", FieldType::Memo, {}, "denCpvRo"},
        {"den_nc_ro", FieldType::Memo, {}, "denNcRo"},
    };
    for (const F& f : fields)
        vx::forms::field(ds, f.name, f.type, f.options).setCaption(QString::fromLatin1(f.caption));
    // The two names are not columns of the table: the data layer leaves them
    // out of every write.
    ds->setUpdateTable("articol", {"articol"});
    // A new row shows the table's defaults in its check boxes: an empty box
    // that reads as unticked would otherwise refuse to save as "no value".
    ds->onNewRecord = [](Dataset& d) {
        d.fieldByName("risc_evaziune_fiscala").setBoolean(false);
        d.fieldByName("risc_evaziune_fiscala_etransport").setBoolean(false);
        d.fieldByName("da_nu_stocabil").setBoolean(true);
        d.fieldByName("discontinued").setBoolean(false);
    };
    return ds;
}

// def is taken by value so its handlers can be moved into the buttons and delegates. The path
// label starts with the caption's text; FormCreate clears it.
TfArticole::TabControls TfArticole::makeTab(TabDef def)
{
    TabControls made{};
    auto* tab = made.tab = make<QWidget>(PageControl1, def.tabName);
    auto* v = new QVBoxLayout(tab);
    auto* top = new QHBoxLayout;
    made.search = vx::forms::button(tab, def.searchName, "Cauta", std::move(def.onSearch));
    made.search->setMinimumWidth(90);
    made.exportButton = vx::forms::button(tab, def.exportName, "Export in Excel", std::move(def.onExport));
    made.caption = vx::forms::label(tab, def.captionName, "Ultimul fisier exportat:");
    made.path = vx::forms::linkLabel(tab, def.pathName, "Ultimul fisier exportat:", std::move(def.onPathClick));
    top->addWidget(made.search);
    top->addSpacing(12);
    top->addWidget(made.exportButton);
    top->addSpacing(12);
    top->addWidget(made.caption);
    top->addWidget(made.path, 1);
    v->addLayout(top);

    auto* grid = made.grid = make<vx::ui::DataGrid>(tab, def.gridName);
    grid->setDataset(def.ds);
    // The filter row and every navigator button are turned on, so rows can be filtered, added,
    // edited and deleted from the grid.
    grid->setFilterRowVisible(true);
    grid->setNavigatorVisible(true);
    grid->navigator()->setVisibleButtons(vx::ui::Navigator::AllButtons);
    vx::ui::applyGridStyle(grid, QString::fromLatin1(TdmCon::GridTableViewStyleSheetDevExpress));
    struct C {
        const char* field;
        int width;
    };
    // Sets the column order and widths of both tabs.
    static const C columns[] = {
        {"articol", 170},        {"cod_ean", 120},          {"cod_cpv", 110},
        {"den_cpv_ro", 150},     {"cod_nc", 100},           {"den_nc_ro", 150},
        {"risc_evaziune_fiscala", 0}, {"risc_evaziune_fiscala_etransport", 0},
        {"greutate_bruta", 110}, {"greutate_neta", 110},     {"da_nu_stocabil", 0},
        {"discontinued", 0},     {"um", 45},                {"detaliu_articol", 160},
    };
    for (const C& c : columns)
        grid->addColumn(QString::fromLatin1(c.field), QString(), c.width);
    // Both code cells get a button that runs the tab's pick handler. upperCase is off, so codes
    // keep the letter case they are typed in.
    vx::ui::TextCellDelegate::install(grid, "cod_cpv", {.upperCase = false, .onButton = std::move(def.onCpv)});
    vx::ui::TextCellDelegate::install(grid, "cod_nc", {.upperCase = false, .onButton = std::move(def.onNc)});
    v->addWidget(grid, 1);
    return made;
}

TfArticole::TfArticole(QWidget* parent) : QWidget(parent)
{
    setObjectName("fArticole");
    fArticole = this;
    setWindowTitle("fArticole");

    // Both lists must exist before makeTab, which binds each grid to its dataset.
    dsArticoleUltimele6Luni = makeList("dsArticoleUltimele6Luni", kSqlUltimele6Luni);
    dsArticole = makeList("dsArticole", kSqlToate);
    SaveDialog1 = new vx::ui::SaveDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");

    auto* v = new QVBoxLayout(this);
    Label1 = vx::forms::heading(vx::forms::label(this, "Label1", "Articole"), 4);
    v->addWidget(Label1);

    PageControl1 = make<vx::ui::PageControl>(this, "PageControl1");
    // On this tab the NC button runs ButtonEdit, which picks an NC code for the six-month list.
    const TabControls sold = makeTab({.tabName = "TabSheet1",
                                      .ds = dsArticoleUltimele6Luni,
                                      .gridName = "cxGrid1",
                                      .searchName = "ButtonCautaArt6Luni",
                                      .exportName = "ButtonExportExcelArt6",
                                      .captionName = "LabelUltimulFisierArt6",
                                      .pathName = "LabelPathSaveFileArt6",
                                      .onSearch = [this] { ButtonCautaArt6LuniClick(); },
                                      .onExport = [this] { ButtonExportExcelArt6Click(); },
                                      .onPathClick = [this] { LabelPathSaveFileArt6Click(); },
                                      .onCpv = [this] { cxGrid1DBTableView1cod_cpvPropertiesButtonClick(); },
                                      .onNc = [this] { ButtonEdit(); }});
    TabSheet1 = sold.tab;
    cxGrid1 = sold.grid;
    ButtonCautaArt6Luni = sold.search;
    ButtonExportExcelArt6 = sold.exportButton;
    LabelUltimulFisierArt6 = sold.caption;
    LabelPathSaveFileArt6 = sold.path;
    const TabControls all = makeTab({.tabName = "TabSheet2",
                                     .ds = dsArticole,
                                     .gridName = "cxGrid2",
                                     .searchName = "ButtonCautaArtToate",
                                     .exportName = "ButtonExportExcelArtToate",
                                     .captionName = "LabelUltimulFisierArtToate",
                                     .pathName = "LabelPathSaveFileArtToate",
                                     .onSearch = [this] { ButtonCautaArtToateClick(); },
                                     .onExport = [this] { ButtonExportExcelArtToateClick(); },
                                     .onPathClick = [this] { LabelPathSaveFileArtToateClick(); },
                                     .onCpv = [this] { cxGrid2DBTableView1cod_cpvPropertiesButtonClick(); },
                                     .onNc = [this] { cxGrid2DBTableView1cod_ncPropertiesButtonClick(); }});
    TabSheet2 = all.tab;
    cxGrid2 = all.grid;
    ButtonCautaArtToate = all.search;
    ButtonExportExcelArtToate = all.exportButton;
    LabelUltimulFisierArtToate = all.caption;
    LabelPathSaveFileArtToate = all.path;
    PageControl1->addTab(TabSheet1, "Articole Vandute in ultimele 6 luni");
    PageControl1->addTab(TabSheet2, "Toate Articolele");
    v->addWidget(PageControl1, 1);
    resize(1280, 800);
    // Clears both path labels only after makeTab has created them.
    FormCreate();
}

TfArticole::~TfArticole()
{
    if (fArticole == this)
        fArticole = nullptr;
}

void TfArticole::FormCreate()
{
    LabelPathSaveFileArt6->clear();
    LabelPathSaveFileArtToate->clear();
}

// Binds the connection string before every open, so each search uses the settings current at that
// moment. Without the data module it binds an empty string.
void TfArticole::searchList(Dataset* list)
{
    // The general database as this program reaches it.
    list->paramByName("pConnQuvGen").setString(dmCon ? dmCon->conQuvGen->connectionString() : QString());
    list->openOrRefresh();
}

void TfArticole::ButtonCautaArt6LuniClick() { searchList(dsArticoleUltimele6Luni); }
void TfArticole::ButtonCautaArtToateClick() { searchList(dsArticole); }

// Does nothing unless the picker is accepted. Otherwise it puts the current article into edit mode
// and copies the code, then the name, from the picker's current row. Nothing here posts the row.
void TfArticole::pickCode(Dataset* articles, const CodePick& pick)
{
    vx::forms::CodePicker* picker = pick.picker();
    if (picker->exec() != QDialog::Accepted)
        return;
    Dataset* list = picker->list();
    articles->edit();
    articles->fieldByName(pick.code).setValue(list->fieldByName(pick.code).value());
    articles->fieldByName(pick.name).setValue(list->fieldByName(pick.listName).value());
}

void TfArticole::cxGrid1DBTableView1cod_cpvPropertiesButtonClick() { pickCode(dsArticoleUltimele6Luni, kCpvPick); }
void TfArticole::ButtonEdit() { pickCode(dsArticoleUltimele6Luni, kNcPick); }
void TfArticole::cxGrid2DBTableView1cod_cpvPropertiesButtonClick() { pickCode(dsArticole, kCpvPick); }
void TfArticole::cxGrid2DBTableView1cod_ncPropertiesButtonClick() { pickCode(dsArticole, kNcPick); }

// Both tabs share the export settings; only the list, grid, path label and proposed file name
// differ. An empty path from runGridExport returns without a message.
void TfArticole::exportTab(const ExportTab& tab)
{
    vx::exporter::GridExportJob job;
    job.grid = tab.grid;
    job.tested = tab.ds;
    job.noRowsMessage = QStringLiteral("Apasati butonul \"Cauta\".");
    job.folder = vx::exporter::documentsFolder();
    job.fileName = QString::fromLatin1(tab.fileName);
    job.expandDetails = true;
    job.dialog = SaveDialog1;
    job.pathLabel = tab.pathLabel;
    if (vx::exporter::runGridExport(job, this).isEmpty())
        return;  // cancelled
    vx::ui::MessageBox::showMessage(QStringLiteral("Fisierul a fost exportat."));
}

// Exports the six-month list under its own proposed file name, keeping the path in its own tab's
// label.
void TfArticole::ButtonExportExcelArt6Click()
{
    exportTab({.ds = dsArticoleUltimele6Luni,
               .grid = cxGrid1,
               .pathLabel = LabelPathSaveFileArt6,
               .fileName = "ArticoleVanduteInUltimele6Luni.xlsx"});
}

// Exports the full list, keeping the path in its own tab's label.
void TfArticole::ButtonExportExcelArtToateClick()
{
    exportTab({.ds = dsArticole,
               .grid = cxGrid2,
               .pathLabel = LabelPathSaveFileArtToate,
               .fileName = "ToateArticolele.xlsx"});
}

// Each tab opens the file its own label last recorded.
void TfArticole::LabelPathSaveFileArt6Click() { vx::exporter::openExportedFile(LabelPathSaveFileArt6); }
void TfArticole::LabelPathSaveFileArtToateClick() { vx::exporter::openExportedFile(LabelPathSaveFileArtToate); }
