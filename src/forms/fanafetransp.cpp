/*
 * Builds a two-tab, read-only window of e-Transport declarations from a start date on, each shown
 * with the actions logged for it. Four query datasets back it, and each tab has its own pair. On
 * the first tab, cxGrid1 shows the declarations and nests the non-error actions under each one,
 * matching them by the declaration key. On the second tab, its own copy of the declarations query
 * drives a per-declaration actions query through setMaster. Each tab's Cauta binds its start date
 * and then opens or refreshes its declarations before its actions. Expand, collapse and export on
 * the first tab work only after a search that found rows.
 */
#include "forms/fanafetransp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/chosendeclaration.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/export/gridexport.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/detaillevel.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/savedialog.h"

// Global handle to the live window. The constructor sets it, and the destructor clears it only
// while it still points at that window.
TfAnafETransp* fAnafETransp = nullptr;

using vx::data::Dataset;
using vx::data::FieldType;
using vx::forms::declarationKey;
using vx::forms::make;

namespace {

// Declarations from a start date on with the document's partner; a
// declaration whose document is gone keeps an empty partner.
const char* const declarationsSql = R"(select t.*, d.partener
from anaf_e_transp t
left outer join doc d on d.data_doc = t.data_doc and d.tip_doc = t.tip_doc and d.nr_doc = t.nr_doc
where t.data_doc >= :pDataIncep
order by t.data_doc desc, t.tip_doc desc, t.nr_doc desc, t.scv)";

// Reads the whole action log, with no date or declaration filter, and drops any action whose text
// starts with "eroare" in any letter case. The grid's nested level then picks each declaration's
// rows by key. Within a declaration, cand desc puts the newest action first.
const char* const successfulActionsSql = R"(select data_doc, tip_doc, nr_doc, scv, cand, actiune, data_incarcare,
       index_incarcare, uit, nr_auto, nr_remorca_1, nr_remorca_2, data_modif_vehicul, obs_modif_vehicul
from anaf_e_transp_actiuni
where not actiune ilike 'eroare%'
order by data_doc desc, tip_doc desc, nr_doc desc, scv desc, cand desc)";

// Its four parameters have the same names as the key fields the constructor passes to setMaster.
// Error actions are kept, and they come oldest first.
const char* const declarationActionsSql = R"(select *
from anaf_e_transp_actiuni
where data_doc = :data_doc
  and tip_doc = :tip_doc
  and nr_doc = :nr_doc
  and scv = :scv
order by scv, cand)";

// Builds a query on the company connection, or on no connection when the data module is absent,
// and gives it no update table. The key then serves only to find rows again after a refresh.
Dataset* readOnlyQuery(QObject* owner, const char* name, const char* sql, const QStringList& key)
{
    Dataset* ds = vx::data::query(owner, name, dmCon ? dmCon->conQuv : nullptr, QString::fromUtf8(sql));
    ds->setUpdateTable(QString(), key);  // no table: read-only, rows found again by key
    return ds;
}

// Takes the shared declaration columns and adds the partner from the left join. The partner is
// read-only because no table behind this query holds it.
void declarationFields(Dataset* ds)
{
    using vx::forms::field;
    vx::forms::declareDeclarationColumns(ds);
    field(ds, "partener", FieldType::String, {.size = 100, .readOnly = true});
}

// Declares the key of an action: the four declaration fields plus cand, which sets apart the
// several actions of one declaration, and the action text.
void actionKeyFields(Dataset* ds)
{
    using vx::forms::field;
    field(ds, "data_doc", FieldType::Date, {.required = true});
    field(ds, "tip_doc", FieldType::String, {.size = 7, .required = true});
    field(ds, "nr_doc", FieldType::String, {.size = 15, .required = true});
    field(ds, "scv", FieldType::Integer, {.required = true});
    field(ds, "cand", FieldType::DateTime, {.required = true});
    field(ds, "actiune", FieldType::String, {.size = 37, .required = true});
}

// Declares the vehicle-change fields with the same types on both action datasets, so the two grids
// show them alike.
void vehicleFields(Dataset* ds)
{
    using vx::forms::field;
    for (const char* f : {"nr_auto", "nr_remorca_1", "nr_remorca_2"}) field(ds, f, FieldType::Memo);
    field(ds, "data_modif_vehicul", FieldType::DateTime);
    field(ds, "obs_modif_vehicul", FieldType::String, {.size = 200});
}

// The declarations' columns, the same on both tabs.
void declarationColumns(vx::ui::DataGrid* g)
{
    // These columns are titled with their field names. The two start columns just after get a
    // _start title to pair with the _final columns further on.
    for (const char* f : {"partener", "data_doc", "tip_doc", "nr_doc", "scv", "cod_tip_op_transp", "nr_auto",
                          "nr_remorca_1", "nr_remorca_2", "tr_cod_tara", "tr_cod", "tr_den", "data_incep_transp"})
        g->addColumn(f, f);
    g->addColumn("cod_ptf", "cod_ptf_start");
    g->addColumn("cod_birou_vamal", "cod_birou_vamal_start");
    for (const char* f : {"li_judet", "li_localit", "li_strada", "li_alte", "cod_ptf_final", "cod_birou_vamal_final",
                          "ld_judet", "ld_localit", "ld_strada", "ld_alte", "tip_confirmare", "obs_confirmare",
                          "decl_post_avarie"})
        g->addColumn(f, f);
}

// Makes the "De la data" label, the date edit and the Cauta button, and hands the last two back
// through the reference parameters so the caller can keep them as members. The label's object name
// is "Label" followed by dateName. The returned row is not yet in any layout; the caller adds it
// and may append more widgets first.
QHBoxLayout* searchBar(QWidget* tab, QPushButton*& search, const char* searchName, vx::ui::NullableDateEdit*& date,
                       const char* dateName)
{
    auto* bar = new QHBoxLayout;
    bar->addWidget(vx::forms::label(tab, (std::string("Label") + dateName).c_str(), "De la data"));
    date = make<vx::ui::NullableDateEdit>(tab, dateName);
    date->setMinimumWidth(120);
    bar->addWidget(date);
    search = vx::forms::button(tab, searchName, "Cauta");
    bar->addWidget(search);
    return bar;
}

}  // namespace

// The datasets are made first because setupListGrid and setDetailLevel bind grids to them.
// FormCreate runs last, since it writes into widgets made along the way.
TfAnafETransp::TfAnafETransp(QWidget* parent) : QWidget(parent)
{
    setObjectName("fAnafETransp");
    fAnafETransp = this;
    setWindowTitle("fAnafETransp");

    // The second tab runs the same SQL into a separate dataset. Moving through one tab's
    // declarations therefore never changes the other tab's position or the actions shown under it.
    dsAnafETransp = readOnlyQuery(this, "dsAnafETransp", declarationsSql, declarationKey);
    declarationFields(dsAnafETransp);
    // The row key is the declaration key plus cand, because one declaration has many actions.
    dsAnafETranspActiuniTot =
        readOnlyQuery(this, "dsAnafETranspActiuniTot", successfulActionsSql, declarationKey + QStringList{"cand"});
    actionKeyFields(dsAnafETranspActiuniTot);
    vx::forms::field(dsAnafETranspActiuniTot, "data_incarcare", FieldType::DateTime);
    vx::forms::field(dsAnafETranspActiuniTot, "index_incarcare", FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuniTot, "uit", FieldType::Memo);
    vehicleFields(dsAnafETranspActiuniTot);

    dsAnafETranspTs2 = readOnlyQuery(this, "dsAnafETranspTs2", declarationsSql, declarationKey);
    declarationFields(dsAnafETranspTs2);
    dsAnafETranspActiuni =
        readOnlyQuery(this, "dsAnafETranspActiuni", declarationActionsSql, declarationKey + QStringList{"cand"});
    actionKeyFields(dsAnafETranspActiuni);
    // The error and state columns, together with the XML, are declared only on the second tab's
    // actions, which are the only actions that include errors.
    for (const char* f : {"err_incarcare"}) vx::forms::field(dsAnafETranspActiuni, f, FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuni, "data_incarcare", FieldType::DateTime);
    vx::forms::field(dsAnafETranspActiuni, "index_incarcare", FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuni, "uit", FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuni, "xml_e_transp", FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuni, "err_stare", FieldType::Memo);
    vx::forms::field(dsAnafETranspActiuni, "data_stare", FieldType::DateTime);
    vx::forms::field(dsAnafETranspActiuni, "stare", FieldType::String, {.size = 37});
    vehicleFields(dsAnafETranspActiuni);
    // Links the four key fields of the selected second-tab declaration to the action query's
    // fields of the same names.
    dsAnafETranspActiuni->setMaster(dsAnafETranspTs2, {{"data_doc", "data_doc", {}},
                                                       {"tip_doc", "tip_doc", {}},
                                                       {"nr_doc", "nr_doc", {}},
                                                       {"scv", "scv", {}}});

    SaveDialog1 = new vx::ui::SaveDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");

    auto* v = new QVBoxLayout(this);
    cxPageControl1 = make<vx::ui::PageControl>(this, "cxPageControl1");
    v->addWidget(cxPageControl1);

    // ---- first tab ----
    cxTabSheet1 = make<QWidget>(cxPageControl1, "cxTabSheet1");
    {
        auto* t = new QVBoxLayout(cxTabSheet1);
        QHBoxLayout* bar = searchBar(cxTabSheet1, Button1, "Button1", cxDateEditDataIncep, "cxDateEditDataIncep");
        vx::forms::onClick(Button1, [this] { Button1Click(); });
        ButtonExpandeaza = vx::forms::button(cxTabSheet1, "ButtonExpandeaza", "Expandeaza",
                                             [this] { ButtonExpandeazaClick(); });
        ButtonRestrange =
            vx::forms::button(cxTabSheet1, "ButtonRestrange", "Restrange", [this] { ButtonRestrangeClick(); });
        ButtonExportExcel = vx::forms::button(cxTabSheet1, "ButtonExportExcel", "Export in Excel",
                                              [this] { ButtonExportExcelClick(); });
        LabelUltimulFisier = vx::forms::label(cxTabSheet1, "LabelUltimulFisier", "Ultimul fisier exportat:");
        LabelPathSaveFile =
            vx::forms::linkLabel(cxTabSheet1, "LabelPathSaveFile", QString(), [this] { LabelPathSaveFileClick(); });
        bar->addSpacing(16);
        bar->addWidget(ButtonExpandeaza);
        bar->addWidget(ButtonRestrange);
        bar->addSpacing(16);
        bar->addWidget(ButtonExportExcel);
        bar->addWidget(LabelUltimulFisier);
        bar->addWidget(LabelPathSaveFile, 1);
        t->addLayout(bar);

        cxGrid1 = make<vx::ui::DataGrid>(cxTabSheet1, "cxGrid1");
        vx::forms::setupListGrid(cxGrid1, dsAnafETransp, vx::forms::ListRows::BrowseOnly);
        declarationColumns(cxGrid1);
        // Both key lists are the declaration key, so a nested row belongs to a declaration when
        // all of its key fields are equal.
        vx::ui::DetailLevel* nested =
            cxGrid1->setDetailLevel(dsAnafETranspActiuniTot, declarationKey, declarationKey);
        nested->addColumn("actiune", "actiune");
        nested->addColumn("uit", "uit");
        nested->addColumn("data_incarcare", "data_incarcare");
        nested->addColumn("index_incarcare", "index_incarcare");
        nested->addColumn("nr_auto", "nr_auto_modif");
        nested->addColumn("nr_remorca_1", "nr_remorca_1_modif");
        nested->addColumn("nr_remorca_2", "nr_remorca_2_modif");
        nested->addColumn("data_modif_vehicul", "data_modif_vehicul");
        nested->addColumn("obs_modif_vehicul", "obs_modif_vehicul");
        // The nested level in the data module's sand tones, its titles in the
        // data module's title style.
        nested->setStyle(QString::fromLatin1(TdmCon::GridTableViewStyleSheetMaple),
                         QString::fromLatin1(TdmCon::cxStyle9));
        // The grid takes the spare height (stretch 1) under the search bar.
        t->addWidget(cxGrid1, 1);
    }
    cxPageControl1->addTab(cxTabSheet1, "Notificari e-Transport");

    // ---- second tab ----
    cxTabSheet2 = make<QWidget>(cxPageControl1, "cxTabSheet2");
    {
        auto* t = new QVBoxLayout(cxTabSheet2);
        QHBoxLayout* bar =
            searchBar(cxTabSheet2, ButtonCautaTs2, "ButtonCautaTs2", cxDateEditDataIncepTs2, "cxDateEditDataIncepTs2");
        vx::forms::onClick(ButtonCautaTs2, [this] { ButtonCautaTs2Click(); });
        bar->addStretch(1);
        t->addLayout(bar);

        auto* split = make<QSplitter>(cxTabSheet2, "Splitter1");
        split->setOrientation(Qt::Vertical);
        cxGrid2 = make<vx::ui::DataGrid>(split, "cxGrid2");
        vx::forms::setupListGrid(cxGrid2, dsAnafETranspTs2, vx::forms::ListRows::BrowseOnly);
        declarationColumns(cxGrid2);
        cxGrid3 = make<vx::ui::DataGrid>(split, "cxGrid3");
        vx::forms::setupListGrid(cxGrid3, dsAnafETranspActiuni, vx::forms::ListRows::BrowseOnly);
        // Shows the action time down to the fraction of a second, since several actions of one
        // declaration can share the same minute.
        cxGrid3->addColumn("cand", "cand").setDisplayFormat("yyyy-mm-dd hh:nn:ss.z");
        for (const char* f : {"actiune", "uit", "data_incarcare", "index_incarcare", "err_incarcare", "stare",
                              "data_stare", "err_stare"})
            cxGrid3->addColumn(f, f);
        cxGrid3->addColumn("nr_auto", "nr_auto_modif");
        cxGrid3->addColumn("nr_remorca_1", "nr_remorca_1_modif");
        cxGrid3->addColumn("nr_remorca_2", "nr_remorca_2_modif");
        cxGrid3->addColumn("data_modif_vehicul", "data_modif_vehicul");
        cxGrid3->addColumn("obs_modif_vehicul", "obs_modif_vehicul");
        cxGrid3->addColumn("xml_e_transp", "xml_e_transp", 400);
        split->addWidget(cxGrid2);
        split->addWidget(cxGrid3);
        // The declarations take three fifths of the splitter's height and the actions two fifths.
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        t->addWidget(split, 1);
    }
    cxPageControl1->addTab(cxTabSheet2, "Notificari e-Transport detaliat");

    resize(1200, 720);
    // Runs after every widget exists, because it clears the path label and sets both date edits.
    FormCreate();
}

TfAnafETransp::~TfAnafETransp()
{
    // Clears the global only if no newer window has replaced it.
    if (fAnafETransp == this) fAnafETransp = nullptr;
}

void TfAnafETransp::FormCreate()
{
    LabelPathSaveFile->clear();
    // Both tabs start 60 days before today. For example, opened on 1 March, the search starts on
    // 31 December of the year before.
    const QDate start = QDate::currentDate().addDays(-60);
    cxDateEditDataIncep->setValue(start);
    cxDateEditDataIncepTs2->setValue(start);
}

void TfAnafETransp::Cauta()
{
    // Binds the start date before the refresh so the declarations use the date the user sees. The
    // action log is then read again as a whole.
    dsAnafETransp->paramByName("pDataIncep").setDate(vx::forms::searchStartDate(cxDateEditDataIncep));
    dsAnafETransp->openOrRefresh();
    dsAnafETranspActiuniTot->openOrRefresh();
}

void TfAnafETransp::Button1Click() { Cauta(); }

void TfAnafETransp::ButtonCautaTs2Click()
{
    // Uses the second tab's own date edit, so each tab can search from a different date.
    dsAnafETranspTs2->paramByName("pDataIncep").setDate(vx::forms::searchStartDate(cxDateEditDataIncepTs2));
    dsAnafETranspTs2->openOrRefresh();
    dsAnafETranspActiuni->openOrRefresh();
}

void TfAnafETransp::checkSearched()
{
    // "Never searched" and "searched but found nothing" give the same message, and the thrown
    // vx::Error stops the caller before it touches the grid.
    if (!dsAnafETransp->isActive() || dsAnafETransp->isEmpty()) throw vx::Error("Apasati butonul \"Cauta\".");
}

void TfAnafETransp::ButtonExpandeazaClick()
{
    checkSearched();
    cxGrid1->expandAll();
}

void TfAnafETransp::ButtonRestrangeClick()
{
    checkSearched();
    cxGrid1->collapseAll();
}

void TfAnafETransp::ButtonExportExcelClick()
{
    // Exports cxGrid1 with its nested actions expanded (expandDetails), using the shared save
    // dialog. The path label keeps the chosen file so it can be opened later.
    vx::exporter::GridExportJob job;
    job.grid = cxGrid1;
    job.tested = dsAnafETransp;
    job.noRowsMessage = "Apasati butonul \"Cauta\".";
    job.folder = vx::exporter::documentsFolder();
    job.fileName = "Notificari_ETransport.xlsx";
    job.expandDetails = true;
    job.dialog = SaveDialog1;
    job.pathLabel = LabelPathSaveFile;
    // An empty path from runGridExport ends here without a message and without collapsing the
    // grid.
    if (vx::exporter::runGridExport(job, this).isEmpty()) return;
    // After an export every declaration shows collapsed, the ones the user
    // expanded too; the user's groups stay as they are.
    cxGrid1->collapseDetails();
    vx::ui::MessageBox::showMessage("Fisierul a fost exportat.");
}

void TfAnafETransp::LabelPathSaveFileClick() { vx::exporter::openExportedFile(LabelPathSaveFile); }

bool TfAnafETransp::ShowDeclaration(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv)
{
    // Runs a new search with the date now in the first tab's edit. With the default 60 days, a
    // declaration dated 90 days ago is not in the list, so found is false. The window is shown
    // either way.
    Cauta();
    const vx::forms::ChosenDeclaration chosen{.dataDoc = dataDoc, .tipDoc = tipDoc, .nrDoc = nrDoc, .scv = scv};
    const bool found = chosen.locateIn(*dsAnafETransp);
    show();
    raise();
    activateWindow();
    return found;
}
