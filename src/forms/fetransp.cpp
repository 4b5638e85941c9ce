#include "forms/fetransp.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "anaf/fprocanaf.h"
#include "forms/fetransplocincdesc.h"
#include "forms/flocalitatejudet.h"
#include "forms/fmodifvehicul.h"
#include "forms/formkit.h"
#include "forms/ftransportatori.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plainmemo.h"

TfeTransp* feTransp = nullptr;

using vx::data::Dataset;
using vx::data::FieldType;
using vx::forms::DeclarationEditState;
using vx::forms::LocationKind;
using vx::forms::OperationRoute;
using vx::forms::field;
using vx::forms::label;
using vx::forms::make;
using vx::ui::DataGrid;
using vx::ui::DbEdit;
using vx::ui::DbLookupCombo;
using vx::ui::DbMemo;

namespace {

const char* const kImportant =
    "IMPORTANT: Vehicule rutiere care fac obiectul monitorizării în sistemul RO e-Transport sunt cele care au o masă "
    "maximă autorizată de minimum 2,5 tone, încărcate cu bunuri cu risc fiscal ridicat cu o masă brută totală mai "
    "mare de 500 kg sau o valoare totală fara TVA mai mare de 10.000 de lei, cat si pentru toate tipurile de bunuri "
    "care fac obiectul transportului internațional";

const char* const kDateTimeFormat = "dd.mm.yyyy hh:nn";
const char* const kSumFormat = "#,##0.00";

// A compact grid layout for label / editor rows.
QGridLayout* formGrid(QWidget* parent = nullptr)
{
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    g->setColumnStretch(1, 1);
    return g;
}

QVBoxLayout* column(int spacing = 4)
{
    auto* v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

QLabel* bold(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A memo of a few lines.
template <typename M>
M* lines(M* memo, int count)
{
    const int h = memo->fontMetrics().lineSpacing() * count + 10;
    memo->setFixedHeight(h);
    return memo;
}

}  // namespace

TfeTransp::TfeTransp(QWidget* parent) : QWidget(parent)
{
    setObjectName("feTransp");
    feTransp = this;
    setWindowTitle("feTransp");
    buildDatasets();
    buildWindow();
    FormCreate();
}

TfeTransp::~TfeTransp()
{
    if (feTransp == this)
        feTransp = nullptr;
}

// ============================================================ datasets

void TfeTransp::buildDatasets()
{
    vx::data::Connection* quv = dmCon ? dmCon->conQuv : nullptr;
    vx::data::Connection* gen = dmCon ? dmCon->conQuvGen : nullptr;

    // Documents that may need a UIT.
    dsDocETransport = vx::forms::query(this, "dsDocETransport", quv, "doc_etransport");
    {
        Dataset* d = dsDocETransport;
        field(d, "data_doc", FieldType::Date, 0, false, true);
        field(d, "tip_doc", FieldType::String, 7, false, true);
        field(d, "nr_doc", FieldType::String, 15, false, true);
        field(d, "partener", FieldType::String, 100, false, true);
        field(d, "moneda", FieldType::String, 3, false, true);
        field(d, "ok_pret", FieldType::Boolean, 0, false, true);
        field(d, "ok_greutate_bruta", FieldType::Boolean, 0, false, true);
        field(d, "se_trimite", FieldType::Memo, 0, false, true);
        field(d, "magazie_sursa", FieldType::String, 5, false, true);
        field(d, "cand", FieldType::DateTime, 0, false, true);
        field(d, "actiune", FieldType::String, 37, false, true);
        field(d, "err_incarcare", FieldType::Memo, 0, false, true);
        field(d, "data_incarcare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, 0, false, true);
        field(d, "err_stare", FieldType::Memo, 0, false, true);
        field(d, "data_stare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, 37, false, true);
        field(d, "data_incarcare_confirmare", FieldType::DateTime, 0, false, true);
        field(d, "index_incarcare_confirmare", FieldType::Memo, 0, false, true);
        field(d, "email_adr", FieldType::String, 100, false, true);
        field(d, "uit", FieldType::Memo, 0, false, true);
        field(d, "data_fact_din_bcasa", FieldType::Date, 0, false, true);
        field(d, "nr_fact_din_bcasa", FieldType::Memo, 0, false, true);
        field(d, "adr_cod_iso_tara", FieldType::Memo, 0, false, true);
        field(d, "greutate_bruta", FieldType::Float, 0, false, true);
        field(d, "total_valoare_fara_tva", FieldType::Float, 0, false, true);
        field(d, "greutate_neta", FieldType::Float, 0, false, true);
        // Read-only; the key finds the current document again after a refresh.
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc"});
    }
    dsouDocETransport = dsDocETransport;

    // The declarations of the current document.
    dsAnafETransp = vx::forms::query(this, "dsAnafETransp", quv, "anaf_etransp");
    {
        Dataset* d = dsAnafETransp;
        vx::forms::declareDeclarationColumns(d);
        // Derived from the action log; never written to the table.
        field(d, "da_nu_post_avarie_anaf", FieldType::Boolean);
        field(d, "cand", FieldType::DateTime, 0, false, true);
        field(d, "actiune", FieldType::String, 37, false, true);
        field(d, "data_incarcare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare", FieldType::Memo, 0, false, true);
        field(d, "uit", FieldType::Memo, 0, false, true);
        field(d, "err_stare", FieldType::Memo, 0, false, true);
        field(d, "data_stare", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "stare", FieldType::String, 37, false, true);
        field(d, "nr_auto_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "nr_remorca_1_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "nr_remorca_2_modif_vehicul", FieldType::Memo, 0, false, true);
        field(d, "data_modif_vehicul", FieldType::DateTime, 0, false, true).setDisplayFormat(kDateTimeFormat);
        field(d, "obs_modif_vehicul", FieldType::String, 200, false, true);
        field(d, "data_incarcare_confirmare", FieldType::DateTime).setDisplayFormat(kDateTimeFormat);
        field(d, "index_incarcare_confirmare", FieldType::Memo, 0, false, true);
        field(d, "err_incarcare", FieldType::Memo, 0, false, true);
        d->setUpdateTable("anaf_e_transp", {"data_doc", "tip_doc", "nr_doc", "scv"});
        d->setMaster(dsDocETransport, {{"data_doc", "data_doc", "anaf_e_transp.data_doc"},
                                       {"tip_doc", "tip_doc", "anaf_e_transp.tip_doc"},
                                       {"nr_doc", "nr_doc", "anaf_e_transp.nr_doc"}});
        d->afterScroll = [this](Dataset& ds) {
            // A move to a row: an empty set leaves the editor as it was.
            if (ds.recNo() >= 0)
                vx::guard([this] { dsAnafETranspAfterScroll(); });
        };
        d->beforeInsert = [this](Dataset&) { dsAnafETranspBeforeInsert(); };
        d->onNewRecord = [this](Dataset&) { dsAnafETranspNewRecord(); };
        d->afterPost = [this](Dataset&) { vx::guard([this] { dsAnafETranspAfterPost(); }); };
    }
    dsouAnafETransp = dsAnafETransp;

    // The positions of the current document.
    dsDocPoz = vx::forms::query(this, "dsDocPoz", quv, "doc_poz");
    {
        Dataset* d = dsDocPoz;
        field(d, "data_doc", FieldType::Date, 0, false, true);
        field(d, "tip_doc", FieldType::String, 7, false, true);
        field(d, "nr_doc", FieldType::String, 15, false, true);
        field(d, "scv", FieldType::Integer, 0, false, true);
        field(d, "articol", FieldType::String, 200, false, true);
        field(d, "detaliu_articol", FieldType::String, 100, false, true);
        field(d, "cant", FieldType::Float, 0, false, true);
        field(d, "pret", FieldType::Float, 0, false, true);
        field(d, "risc_evaziune_fiscala_etransport", FieldType::Boolean, 0, true, true);
        field(d, "greutate_neta", FieldType::Float, 0, false, true);
        field(d, "greutate_bruta", FieldType::Float, 0, false, true);
        field(d, "cod_nc", FieldType::String, 23, false, true);
        field(d, "da_nu_stocabil", FieldType::Boolean, 0, true, true).setCaption("Stocabil");
        field(d, "val_fara_tva", FieldType::Float, 0, false, true);
        field(d, "total_gr_neta", FieldType::Float, 0, false, true);
        field(d, "total_gr_bruta", FieldType::Float, 0, false, true);
        d->setUpdateTable(QString(), {"data_doc", "tip_doc", "nr_doc", "scv"});
        d->setMaster(dsDocETransport,
                     {{"data_doc", "data_doc", {}}, {"tip_doc", "tip_doc", {}}, {"nr_doc", "nr_doc", {}}});
    }
    dsouDocPoz = dsDocPoz;

    // Operation types, shown as "code - name".
    dseTranspTipOp = vx::forms::query(this, "dseTranspTipOp", gen, "etransp_tip_op");
    field(dseTranspTipOp, "cod_op", FieldType::String, 2, true);
    field(dseTranspTipOp, "den_op", FieldType::Memo);
    dseTranspTipOp->setReadOnly(true);
    dsoueTranspTipOp = dseTranspTipOp;

    // ANAF's message list, filled by code.
    dsListaMsj = new vx::data::MemTable("dsListaMsj", this);
    field(dsListaMsj, "mesaje", FieldType::Memo, 2000);
    dsListaMsj->afterScroll = [this](Dataset&) { vx::guard([this] { dsListaMsjAfterScroll(); }); };
    dsouListaMsj = dsListaMsj;
}

// ============================================================ window

void TfeTransp::buildWindow()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    PageControl1 = make<QTabWidget>(this, "PageControl1");
    root->addWidget(PageControl1);
    TabSheet1 = buildDocumentsTab();
    TabSheet2 = buildMessagesTab();
    PageControl1->addTab(TabSheet1, "Documente eTransport");
    PageControl1->addTab(TabSheet2, "Mesaje ANAF");
    resize(1280, 800);
}

QWidget* TfeTransp::buildDocumentsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet1");
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    auto* head = new QHBoxLayout;
    LabelTitlu = bold(label(tab, "LabelTitlu", "Documente e-Transport"));
    {
        QFont f = LabelTitlu->font();
        f.setPointSize(f.pointSize() + 3);
        LabelTitlu->setFont(f);
        QPalette p = LabelTitlu->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        LabelTitlu->setPalette(p);
    }
    LabelImportant = label(tab, "LabelImportant", QString::fromUtf8(kImportant));
    LabelImportant->setWordWrap(true);
    LabelImportant->setAutoFillBackground(true);
    LabelImportant->setContentsMargins(6, 3, 6, 3);
    {
        QPalette p = LabelImportant->palette();
        p.setColor(QPalette::Window, QColor("#fff6d5"));
        LabelImportant->setPalette(p);
    }
    head->addWidget(LabelTitlu, 0, Qt::AlignVCenter);
    head->addSpacing(12);
    head->addWidget(LabelImportant, 1);
    v->addLayout(head);

    auto* search = new QHBoxLayout;
    ButtonCauta = vx::forms::button(tab, "ButtonCauta", "Cauta", [this] { ButtonCautaClick(); });
    cxDateEditCautaDoc = make<vx::ui::NullableDateEdit>(tab, "cxDateEditCautaDoc");
    cxDateEditCautaDoc->setMinimumWidth(120);
    search->addWidget(ButtonCauta);
    search->addWidget(cxDateEditCautaDoc);
    search->addStretch(1);
    v->addLayout(search);

    SplitterDoc = make<QSplitter>(tab, "SplitterDoc", Qt::Vertical);
    SplitterDoc->setChildrenCollapsible(false);
    cxGrid1 = make<DataGrid>(SplitterDoc, "cxGrid1");
    vx::forms::setupListGrid(cxGrid1, dsDocETransport, true);
    // Fixed widths: sizing to the content would read every row at each search.
    struct Column {
        const char* field;
        const char* caption;
        int width;
        const char* format;
    };
    const Column docColumns[] = {
        {"data_doc", "DataDoc", 80, nullptr},
        {"tip_doc", "TipDoc", 70, nullptr},
        {"nr_doc", "NrDoc", 95, nullptr},
        {"se_trimite", "Trebuie UIT ?", 150, nullptr},
        {"uit", "UIT", 150, nullptr},
        {"magazie_sursa", "Mag", 45, nullptr},
        {"partener", "Partener", 210, nullptr},
        {"adr_cod_iso_tara", "TaraPartener", 95, nullptr},
        {"moneda", "Moneda", 62, nullptr},
        {"greutate_bruta", "GrBruta", 80, kSumFormat},
        {"total_valoare_fara_tva", "ValFaraTva(Lei)", 115, kSumFormat},
        {"data_fact_din_bcasa", "DataFactDinBcasa", 120, nullptr},
        {"nr_fact_din_bcasa", "NrFactDinBcasa", 110, nullptr},
        {"greutate_neta", "GrNeta", 80, kSumFormat},
    };
    for (const Column& c : docColumns)
        cxGrid1->addColumn(c.field, c.caption, c.width, {c.format ? QString(c.format) : QString()});
    cxGrid1->setMinimumHeight(150);
    SplitterDoc->addWidget(cxGrid1);

    PageControl2 = make<QTabWidget>(SplitterDoc, "PageControl2");
    TabSheet3 = buildDeclarationEditor();
    TabSheet4 = buildPositionsTab();
    PageControl2->addTab(TabSheet3, "Informatii e-Transport");
    PageControl2->addTab(TabSheet4, "Pozitii document");
    SplitterDoc->addWidget(PageControl2);
    SplitterDoc->setStretchFactor(0, 2);
    SplitterDoc->setStretchFactor(1, 3);
    SplitterDoc->setSizes({250, 440});
    v->addWidget(SplitterDoc, 1);
    return tab;
}

QWidget* TfeTransp::buildDeclarationEditor()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet3");
    auto* tabLay = new QVBoxLayout(tab);
    tabLay->setContentsMargins(2, 2, 2, 2);
    GroupBox1 = make<QGroupBox>(tab, "GroupBox1");
    tabLay->addWidget(GroupBox1);
    auto* outer = new QVBoxLayout(GroupBox1);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(4);
    QWidget* g = GroupBox1;
    Dataset* ds = dsAnafETransp;

    auto edit = [&](QWidget* parent, const char* name, const char* fieldName, bool readOnly = false) {
        auto* e = make<DbEdit>(parent, name);
        e->bind(ds, fieldName);
        if (readOnly)
            e->setReadOnly(true);
        return e;
    };
    auto lookup = [&](QWidget* parent, const char* name, const char* fieldName, Dataset* list, const char* key,
                      const char* shown) {
        auto* c = make<DbLookupCombo>(parent, name);
        c->bind(ds, fieldName);
        c->setList(list, key, shown);
        c->setMinimumWidth(120);
        return c;
    };

    // ---- top bar: navigator, declaration number and UIT, help links ----
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    cxDBNavigator1 = make<vx::ui::Navigator>(g, "cxDBNavigator1");
    cxDBNavigator1->setDataset(ds);
    cxDBNavigator1->setVisibleButtons(vx::ui::Navigator::AllButtons);
    {
        QLabel* info = cxDBNavigator1->infoPanel();
        QFont f = info->font();
        f.setBold(true);
        info->setFont(f);
        QPalette p = info->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        info->setPalette(p);
    }
    vx::forms::steadyInfoPanel(cxDBNavigator1, 999);  // the declarations of one document
    Button4 = vx::forms::button(g, "Button4", "Vezi actiuni", [this] { Button4Click(); });
    cxDBTextEditscv = edit(g, "cxDBTextEditscv", "scv");
    cxDBTextEditscv->setAlignment(Qt::AlignCenter);
    {
        QFont f = cxDBTextEditscv->font();
        f.setBold(true);
        cxDBTextEditscv->setFont(f);
    }
    cxDBTextEditscv->setFixedWidth(48);
    cxDBMemo4 = edit(g, "cxDBMemo4", "uit");
    cxDBMemo4->setMinimumWidth(cxDBMemo4->fontMetrics().horizontalAdvance("4P8K2N6Q1R9T3W7X") + 12);
    ButtonSendMail = vx::forms::button(g, "ButtonSendMail", "E-mail (UIT)", [this] { ButtonSendMailClick(); });
    Label28 = vx::forms::linkLabel(g, "Label28", "Intrebari si raspunsuri RO e-Transport (ANAF)",
                                  [this] { Label28Click(); });
    Label31 = bold(vx::forms::linkLabel(g, "Label31", "Help", [this] { Label31Click(); }));
    top->addWidget(cxDBNavigator1);
    top->addWidget(Button4);
    top->addWidget(label(g, "LabelScv", "Scv"));
    top->addWidget(cxDBTextEditscv);
    top->addWidget(label(g, "LabelUit", "UIT"));
    top->addWidget(cxDBMemo4, 1);
    top->addWidget(ButtonSendMail);
    top->addSpacing(6);
    top->addWidget(Label28);
    top->addWidget(Label31);
    outer->addLayout(top);

    // Four columns: operation and transport data with ANAF's answers; the
    // route start and end with the confirmation under them; the ANAF actions
    // with the last action and the vehicle change.
    auto* cols = new QGridLayout;
    cols->setHorizontalSpacing(10);
    cols->setVerticalSpacing(4);
    outer->addLayout(cols, 1);

    // ---- column 1 ----
    auto* c1 = column();
    {
        auto* grid = formGrid();
        grid->setContentsMargins(0, 0, 0, 0);
        cxDBLookupComboBoxTipOp = lookup(g, "cxDBLookupComboBoxTipOp", "cod_tip_op_transp", dseTranspTipOp, "cod_op",
                                         "den_op");
        vx::forms::addRow(grid, 0, label(g, "LabelTipOp", "Tip Operatiune *"), cxDBLookupComboBoxTipOp);
        // Outside the transport group: no edit state disables it.
        cxDBCheckBoxDeclPostAvarie = make<vx::ui::DbCheckBox>(g, "cxDBCheckBoxDeclPostAvarie", "PostAvarieANAF");
        cxDBCheckBoxDeclPostAvarie->bind(ds, "da_nu_post_avarie_anaf");
        grid->addWidget(cxDBCheckBoxDeclPostAvarie, 1, 1);
        c1->addLayout(grid);
    }
    GroupBoxDateTransport = make<QGroupBox>(g, "GroupBoxDateTransport");
    {
        QWidget* p = GroupBoxDateTransport;
        auto* grid = formGrid(p);
        cxDBDateEditDateIncepTransp = make<vx::ui::DbDateEdit>(p, "cxDBDateEditDateIncepTransp");
        cxDBDateEditDateIncepTransp->bind(ds, "data_incep_transp");
        cxDBMemoTrDen = edit(p, "cxDBMemoTrDen", "tr_den");
        cxDBMemoTrCod = edit(p, "cxDBMemoTrCod", "tr_cod");
        cxDBMemoTrCod->setToolTip("CNP, NIF, CUI sau caracterele \"PF\" in cazul persoanelor fizice romane");
        cxDBLookupComboBoxTara = lookup(p, "cxDBLookupComboBoxTara", "tr_cod_tara", dmCon ? dmCon->dsouIsoTara : nullptr,
                                        "cod_tara", "tara");
        cxDBLookupComboBoxTara->setMinimumWidth(90);
        Button3 = vx::forms::button(p, "Button3", "Transportatori", [this] { Button3Click(); });
        cxDBMemoNrVehicul = edit(p, "cxDBMemoNrVehicul", "nr_auto");
        cxDBMemoNrRem1 = edit(p, "cxDBMemoNrRem1", "nr_remorca_1");
        cxDBMemoNrRem2 = edit(p, "cxDBMemoNrRem2", "nr_remorca_2");
        vx::forms::addRow(grid, 0, label(p, "LabelDataIncep", "Data incep. transport *"), cxDBDateEditDateIncepTransp);
        vx::forms::addRow(grid, 1, label(p, "LabelTrDen", "Denumire transportator *"), cxDBMemoTrDen, 2);
        vx::forms::addRow(grid, 2, label(p, "LabelTrCod", "Cod transportator"), cxDBMemoTrCod, 2);
        vx::forms::addRow(grid, 3, label(p, "LabelTrTara", "Tara transportator *"), cxDBLookupComboBoxTara, 2);
        vx::forms::addRow(grid, 4, label(p, "LabelNrVehicul", "Numar vehicul *"), cxDBMemoNrVehicul, 2);
        vx::forms::addRow(grid, 5, label(p, "LabelNrRem1", "Nr. remorca 1"), cxDBMemoNrRem1, 2);
        vx::forms::addRow(grid, 6, label(p, "LabelNrRem2", "Nr. remorca 2"), cxDBMemoNrRem2, 2);
        grid->addWidget(Button3, 7, 1, 1, 2, Qt::AlignRight);
    }
    c1->addWidget(GroupBoxDateTransport);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(label(g, "LabelRaspuns", "Raspuns ANAF:"));
        h->addStretch(1);
        ButtonClear = vx::forms::button(g, "ButtonClear", "Clear", [this] { ButtonClearClick(); });
        h->addWidget(ButtonClear);
        c1->addLayout(h);
        Memo1 = make<vx::ui::PlainMemo>(g, "Memo1");
        Memo1->setMinimumHeight(48);
        c1->addWidget(Memo1, 1);
    }
    cols->addLayout(c1, 0, 0, 2, 1);

    // ---- columns 2 and 3: route start and end, one builder for both ----
    auto routeColumn = [&](RouteEnd& end, const char* kindsName, const char* kindsCaption, const char* ptfLabelName,
                           const char* ptfName, const char* ptfColumn, const char* customsLabelName,
                           const char* customsName, const char* customsColumn, const char* groupName,
                           const char* groupTitle, const char* prefix, const char* localitName, const char* judetName,
                           const char* stradaName, const char* alteName, const char* pickerName,
                           void (TfeTransp::*picker)()) {
        auto* c = column();
        c->addWidget(label(g, (std::string("Label") + kindsName).c_str(), kindsCaption));
        end.kinds = make<QComboBox>(g, kindsName);
        end.kinds->setEditable(true);
        end.kinds->setInsertPolicy(QComboBox::NoInsert);
        c->addWidget(end.kinds);
        end.ptfLabel = label(g, ptfLabelName, "Punct de frontiera");
        end.ptf = lookup(g, ptfName, ptfColumn, dmCon ? dmCon->dsouPtf : nullptr, "cod_ptf", "cod_den_ptf");
        end.customsLabel = label(g, customsLabelName, "Birou vamal");
        end.customs = lookup(g, customsName, customsColumn, dmCon ? dmCon->dsouBirouVamal : nullptr,
                             "cod_birou_vamal", "cod_den_birou_vamal");
        c->addWidget(end.ptfLabel);
        c->addWidget(end.ptf);
        c->addWidget(end.customsLabel);
        c->addWidget(end.customs);
        end.address = make<QGroupBox>(g, groupName);
        end.address->setTitle(groupTitle);
        {
            QWidget* p = end.address;
            auto* ag = formGrid(p);
            const std::string pre(prefix);
            auto* localit = edit(p, localitName, (pre + "_localit").c_str());
            auto* pick = vx::forms::button(p, pickerName, "...", [this, picker] { (this->*picker)(); });
            pick->setFixedWidth(pick->fontMetrics().horizontalAdvance("...") + 18);
            vx::forms::addRow(ag, 0, label(p, (std::string("Label") + localitName).c_str(), "Localitate *"), localit);
            ag->addWidget(pick, 0, 2);
            vx::forms::addRow(ag, 1, label(p, (std::string("Label") + judetName).c_str(), "Judet *"),
                              edit(p, judetName, (pre + "_judet").c_str()), 2);
            vx::forms::addRow(ag, 2, label(p, (std::string("Label") + stradaName).c_str(), "Strada *"),
                              edit(p, stradaName, (pre + "_strada").c_str()), 2);
            vx::forms::addRow(ag, 3, label(p, (std::string("Label") + alteName).c_str(), "Alte informatii"),
                              edit(p, alteName, (pre + "_alte").c_str()), 2);
        }
        c->addWidget(end.address);
        return c;
    };

    start_.addressColumn = "li_localit";
    start_.ptfColumn = "cod_ptf";
    start_.customsColumn = "cod_birou_vamal";
    start_.allowed = &OperationRoute::start;
    start_.emptiesTextOnRebuild = true;
    start_.decidesLocIncDesc = false;
    auto* c2 = routeColumn(start_, "ComboBoxSelectLocStart", "Selectati loc start traseu rutier", "LabelCodPtf",
                           "cxDBLookupComboBoxCodPtf", "cod_ptf", "LabelCodBirouVamal",
                           "cxDBLookupComboBoxCodBirouVamal", "cod_birou_vamal", "GroupBoxLocIncarcare",
                           "Loc incarcare", "li", "cxDBMemoLiLocalit", "cxDBMemoLiJudet", "cxDBMemoLiStrada",
                           "cxDBMemoLiAlte", "Button1", &TfeTransp::Button1Click);
    ButtonLocIncDesc =
        vx::forms::button(g, "ButtonLocIncDesc", "Locatii adresa", [this] { ButtonLocIncDescClick(); });
    c2->addWidget(ButtonLocIncDesc, 0, Qt::AlignLeft);
    c2->addStretch(1);
    cols->addLayout(c2, 0, 1);

    final_.addressColumn = "ld_localit";
    final_.ptfColumn = "cod_ptf_final";
    final_.customsColumn = "cod_birou_vamal_final";
    final_.allowed = &OperationRoute::end;
    final_.emptiesTextOnRebuild = false;
    final_.decidesLocIncDesc = true;
    auto* c3 = routeColumn(final_, "ComboBoxSelectLocFinal", "Selectati loc final traseu rutier", "LabelCodPtfFinal",
                           "cxDBLookupComboBoxCodPtfFinal", "cod_ptf_final", "LabelCodBirouVamalFinal",
                           "cxDBLookupComboBoxCodBirouVamalFinal", "cod_birou_vamal_final", "GroupBoxLocDescarcare",
                           "Loc descarcare", "ld", "cxDBMemoLdLocalit", "cxDBMemoLdJudet", "cxDBMemoLdStrada",
                           "cxDBMemoLdAlte", "Button2", &TfeTransp::Button2Click);
    c3->addStretch(1);
    cols->addLayout(c3, 0, 2);

    // Under the route: the confirmation.
    GroupBoxTipConfirmare = make<QGroupBox>(g, "GroupBoxTipConfirmare");
    GroupBoxTipConfirmare->setTitle("Confirmare");
    {
        QWidget* p = GroupBoxTipConfirmare;
        auto* grid = formGrid(p);
        cxDBLookupComboBoxTipConf = lookup(p, "cxDBLookupComboBoxTipConf", "tip_confirmare",
                                           dmCon ? dmCon->dsouTipConfirmare : nullptr, "cod_tip_confirm",
                                           "cod_den_tip_confirm");
        cxDBLookupComboBoxTipConf->setMinimumWidth(100);
        ButtonTrimiteConfirmare = vx::forms::button(p, "ButtonTrimiteConfirmare", "Trimite confirmare",
                                                    [this] { ButtonTrimiteConfirmareClick(); });
        cxDBDateEdit2 = edit(p, "cxDBDateEdit2", "data_incarcare_confirmare", true);
        cxDBTextEdit1 = edit(p, "cxDBTextEdit1", "obs_confirmare");
        vx::forms::addRow(grid, 0, label(p, "LabelTipConf", "Tip confirmare"), cxDBLookupComboBoxTipConf);
        grid->addWidget(ButtonTrimiteConfirmare, 0, 2);
        vx::forms::addRow(grid, 1, label(p, "LabelDataIncarcareConf", "Data incarcare confirmare"), cxDBDateEdit2);
        vx::forms::addRow(grid, 2, label(p, "LabelObsConf", "Observatii"), cxDBTextEdit1, 2);
    }
    cols->addWidget(GroupBoxTipConfirmare, 1, 1, 1, 2, Qt::AlignTop);
    cols->setRowStretch(1, 1);

    ComboBoxSelectLocStart = start_.kinds;
    LabelCodPtf = start_.ptfLabel;
    cxDBLookupComboBoxCodPtf = start_.ptf;
    LabelCodBirouVamal = start_.customsLabel;
    cxDBLookupComboBoxCodBirouVamal = start_.customs;
    GroupBoxLocIncarcare = start_.address;
    ComboBoxSelectLocFinal = final_.kinds;
    LabelCodPtfFinal = final_.ptfLabel;
    cxDBLookupComboBoxCodPtfFinal = final_.ptf;
    LabelCodBirouVamalFinal = final_.customsLabel;
    cxDBLookupComboBoxCodBirouVamalFinal = final_.customs;
    GroupBoxLocDescarcare = final_.address;
    cxDBMemoLiLocalit = GroupBoxLocIncarcare->findChild<DbEdit*>("cxDBMemoLiLocalit");
    cxDBMemoLiJudet = GroupBoxLocIncarcare->findChild<DbEdit*>("cxDBMemoLiJudet");
    cxDBMemoLiStrada = GroupBoxLocIncarcare->findChild<DbEdit*>("cxDBMemoLiStrada");
    cxDBMemoLiAlte = GroupBoxLocIncarcare->findChild<DbEdit*>("cxDBMemoLiAlte");
    Button1 = GroupBoxLocIncarcare->findChild<QPushButton*>("Button1");
    cxDBMemoLdLocalit = GroupBoxLocDescarcare->findChild<DbEdit*>("cxDBMemoLdLocalit");
    cxDBMemoLdJudet = GroupBoxLocDescarcare->findChild<DbEdit*>("cxDBMemoLdJudet");
    cxDBMemoLdStrada = GroupBoxLocDescarcare->findChild<DbEdit*>("cxDBMemoLdStrada");
    cxDBMemoLdAlte = GroupBoxLocDescarcare->findChild<DbEdit*>("cxDBMemoLdAlte");
    Button2 = GroupBoxLocDescarcare->findChild<QPushButton*>("Button2");

    // The kind rules answer the user's own changes only: picking an item or typing.
    for (RouteEnd* end : {&start_, &final_}) {
        auto handler = [this, end] {
            if (ruleDepth_ == 0)
                vx::guard([this, end] {
                    if (end == &start_)
                        ComboBoxSelectLocStartChange();
                    else
                        ComboBoxSelectLocFinalChange();
                });
        };
        connect(end->kinds, &QComboBox::textActivated, this, handler);
        connect(end->kinds->lineEdit(), &QLineEdit::textEdited, this, handler);
    }
    connect(cxDBLookupComboBoxTipOp, &DbLookupCombo::shownTextChanged, this,
            [this] { vx::guard([this] { cxDBLookupComboBoxTipOpPropertiesChange(); }); });
    connect(cxDBCheckBoxDeclPostAvarie, &vx::ui::DbCheckBox::userChanged, this,
            [this] { vx::guard([this] { cxDBCheckBoxDeclPostAvarieClick(); }); });

    // ---- column 4: ANAF actions, last action, vehicle change ----
    auto* c4 = column();
    {
        auto* actions = new QGridLayout;
        actions->setSpacing(4);
        ButtonTrimiteXml =
            vx::forms::button(g, "ButtonTrimiteXml", "Notificare/Corectie", [this] { ButtonTrimiteXmlClick(); });
        ButtonStergere =
            vx::forms::button(g, "ButtonStergere", "Stergere notificare", [this] { ButtonStergereClick(); });
        ButtonPreluareStare =
            vx::forms::button(g, "ButtonPreluareStare", "Preluare stare", [this] { ButtonPreluareStareClick(); });
        ButtonModifVehicul =
            vx::forms::button(g, "ButtonModifVehicul", "Modificare vehicul", [this] { ButtonModifVehiculClick(); });
        actions->addWidget(ButtonTrimiteXml, 0, 0);
        actions->addWidget(ButtonStergere, 0, 1);
        actions->addWidget(ButtonPreluareStare, 1, 0);
        actions->addWidget(ButtonModifVehicul, 1, 1);
        c4->addLayout(actions);

        // Captions above their values, three to a row.
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 4, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(1);
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
        auto cell = [&](int row, int col, const char* labelName, const char* caption, QWidget* w, int span = 1) {
            grid->addWidget(label(g, labelName, caption), row * 2, col, 1, span);
            grid->addWidget(w, row * 2 + 1, col, 1, span);
            if (row > 0)
                grid->setRowMinimumHeight(row * 2, w->fontMetrics().height() + 6);
        };
        const int dateWidth = fontMetrics().horizontalAdvance("00.00.0000 00:00") + 16;
        cxDBTextEditActiune = edit(g, "cxDBTextEditActiune", "actiune", true);
        cxDBTextEditIndexIncarcare = edit(g, "cxDBTextEditIndexIncarcare", "index_incarcare", true);
        cxDBDateEditDataIncarcare = edit(g, "cxDBDateEditDataIncarcare", "data_incarcare", true);
        cxDBTextEditStare = edit(g, "cxDBTextEditStare", "stare", true);
        cxDBDateEditDataStare = edit(g, "cxDBDateEditDataStare", "data_stare", true);
        cxDBMemoErrIncarcare = lines(make<DbMemo>(g, "cxDBMemoErrIncarcare"), 2);
        cxDBMemoErrIncarcare->bind(ds, "err_incarcare");
        cxDBMemoErrIncarcare->setReadOnly(true);
        cxDBMemoErrStare = lines(make<DbMemo>(g, "cxDBMemoErrStare"), 2);
        cxDBMemoErrStare->bind(ds, "err_stare");
        cxDBMemoErrStare->setReadOnly(true);
        cxDBTextEditNrAutoModif = edit(g, "cxDBTextEditNrAutoModif", "nr_auto_modif_vehicul", true);
        cxDBTextEditNrRem1Modif = edit(g, "cxDBTextEditNrRem1Modif", "nr_remorca_1_modif_vehicul", true);
        cxDBTextEditNrRem2Modif = edit(g, "cxDBTextEditNrRem2Modif", "nr_remorca_2_modif_vehicul", true);
        cxDBDateEditDataModifVehicul = edit(g, "cxDBDateEditDataModifVehicul", "data_modif_vehicul", true);
        cxDBTextEditObsModifVehicul = edit(g, "cxDBTextEditObsModifVehicul", "obs_modif_vehicul", true);
        for (QWidget* w : {static_cast<QWidget*>(cxDBDateEditDataIncarcare), static_cast<QWidget*>(cxDBDateEditDataStare),
                           static_cast<QWidget*>(cxDBDateEditDataModifVehicul), static_cast<QWidget*>(cxDBDateEdit2)})
            w->setMinimumWidth(dateWidth);
        cell(0, 0, "LabelActiune", "Ultima Actiune", cxDBTextEditActiune);
        cell(0, 1, "LabelIndexIncarcare", "Index Incarcare", cxDBTextEditIndexIncarcare);
        cell(0, 2, "LabelDataIncarcare", "Data Incarcare", cxDBDateEditDataIncarcare);
        cell(1, 0, "LabelStare", "Stare", cxDBTextEditStare);
        cell(1, 1, "LabelDataStare", "Data Stare", cxDBDateEditDataStare);
        cell(2, 0, "LabelErrIncarcare", "Ultima Eroare", cxDBMemoErrIncarcare, 3);
        cell(3, 0, "LabelErrStare", "Err Stare", cxDBMemoErrStare, 3);
        cell(4, 0, "LabelNrAutoModif", "Nr.auto modif", cxDBTextEditNrAutoModif);
        cell(4, 1, "LabelNrRem1Modif", "Nr.remorca1", cxDBTextEditNrRem1Modif);
        cell(4, 2, "LabelNrRem2Modif", "Nr.remorca2", cxDBTextEditNrRem2Modif);
        cell(5, 0, "LabelDataModifVehicul", "Data modif. vehicul", cxDBDateEditDataModifVehicul);
        cell(5, 1, "LabelObsModifVehicul", "Obs modif. vehicul", cxDBTextEditObsModifVehicul, 2);
        c4->addLayout(grid);
    }
    c4->addStretch(1);
    cols->addLayout(c4, 0, 3, 2, 1);

    cols->setColumnStretch(0, 31);
    cols->setColumnStretch(1, 22);
    cols->setColumnStretch(2, 22);
    cols->setColumnStretch(3, 25);

    return tab;
}

QWidget* TfeTransp::buildPositionsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet4");
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    ButtonExportExcel =
        vx::forms::button(tab, "ButtonExportExcel", "Export Excel", [this] { ButtonExportExcelClick(); });
    LabelUltimulFisier = label(tab, "LabelUltimulFisier", "Ultimul fisier exportat: ");
    LabelPathSave = vx::forms::linkLabel(tab, "LabelPathSave", QString(), [this] { LabelPathSaveClick(); });
    Label30 = vx::forms::linkLabel(tab, "Label30", "Vezi articole cu risc fiscal ridicat - OPANAF 802/2022",
                                  [this] { Label30Click(); });
    top->addWidget(ButtonExportExcel);
    top->addWidget(LabelUltimulFisier);
    top->addWidget(LabelPathSave, 1);
    top->addWidget(Label30);
    v->addLayout(top);

    cxGrid3 = make<DataGrid>(tab, "cxGrid3");
    vx::forms::setupListGrid(cxGrid3, dsDocPoz, true);
    cxGrid3->addColumn("scv", "Scv");
    cxGrid3->addColumn("articol", "Articol", 190);
    cxGrid3->addColumn("cant", "Cant");
    cxGrid3->addColumn("pret", "Pret");
    cxGrid3->addColumn("val_fara_tva", "ValFaraTva", 0, {kSumFormat});
    cxGrid3->addColumn("total_gr_neta", "TotalGrNeta", 0, {kSumFormat});
    cxGrid3->addColumn("total_gr_bruta", "TotalGrBruta", 0, {kSumFormat});
    cxGrid3->addColumn("risc_evaziune_fiscala_etransport", "RiscEvaziune");
    cxGrid3->addColumn("greutate_neta", "GreutateNeta");
    cxGrid3->addColumn("greutate_bruta", "GreutateBruta");
    cxGrid3->addColumn("cod_nc", "CodNC");
    cxGrid3->addColumn("detaliu_articol", "DetaliuArticol", 130);
    cxGrid3->addColumn("da_nu_stocabil");
    for (const char* sum : {"val_fara_tva", "total_gr_bruta", "total_gr_neta"}) {
        cxGrid3->setFooterSum(sum, kSumFormat);
        cxGrid3->setGroupSum(sum, kSumFormat);
    }
    v->addWidget(cxGrid3, 1);
    return tab;
}

QWidget* TfeTransp::buildMessagesTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet2");
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    ButtonGetLista = vx::forms::button(tab, "ButtonGetLista", "Obtine lista mesaje", [this] { ButtonGetListaClick(); });
    Label27 = label(tab, "Label27", "Numarul de zile pentru care se afiseaza raspunsurile");
    ComboBoxNrZile = make<QComboBox>(tab, "ComboBoxNrZile");
    ComboBoxNrZile->addItems({"1", "2", "3", "5", "10", "30", "60"});
    ComboBoxNrZile->setCurrentIndex(0);
    top->addWidget(ButtonGetLista);
    top->addSpacing(12);
    top->addWidget(Label27);
    top->addWidget(ComboBoxNrZile);
    top->addStretch(1);
    v->addLayout(top);
    cxGrid2 = make<DataGrid>(tab, "cxGrid2");
    vx::forms::setupListGrid(cxGrid2, dsListaMsj, true);
    cxGrid2->addColumn("mesaje", "mesaje", 1220, {QString(), {}, true});
    v->addWidget(cxGrid2, 3);
    Memo2 = make<vx::ui::PlainMemo>(tab, "Memo2");
    v->addWidget(Memo2, 1);
    return tab;
}

// ============================================================ creation and search

void TfeTransp::FormCreate()
{
    v_eTranspMod = "prod";
    cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
    hideAllRouteEditors();
    ButtonLocIncDesc->hide();
    vx::guard([this] { dseTranspTipOp->open(); });
}

void TfeTransp::ButtonCautaClick()
{
    const QDate from = cxDateEditCautaDoc->value().toDate();
    if (!from.isValid())
        throw vx::Error("Completati data de inceput a cautarii.");
    vx::BusyCursor busy;
    dsDocETransport->paramByName("pDataIncep").setDateTime(QDateTime(from, QTime(0, 0), Qt::UTC));
    std::vector<Dataset*> order = {dsDocETransport, dsAnafETransp};
    if (dmCon)
        order.insert(order.end(), {dmCon->dsIsoTara, dmCon->dsPtf, dmCon->dsBirouVamal, dmCon->dsTipConfirmare});
    if (fLocalitateJudet)
        order.push_back(fLocalitateJudet->dsLocalitateJudet);
    order.push_back(dsDocPoz);
    if (dmProcAnaf)
        order.push_back(dmProcAnaf->dsAnafETranspActiuni);
    if (dmCon)
        order.push_back(dmCon->dsDataPostgreSQL);
    // The declarations and positions follow the documents: once these are read
    // again, so are they. Their editors show the outcome once, at the end.
    const bool documentsOpen = dsDocETransport->isActive();
    {
        struct PausedControls {
            std::vector<Dataset*> ds;
            ~PausedControls()
            {
                for (Dataset* d : ds)
                    d->enableControls();
            }
        } paused{{dsAnafETransp, dsDocPoz}};
        for (Dataset* d : paused.ds)
            d->disableControls();
        for (Dataset* ds : order)
            if (!(documentsOpen && ds->master() == dsDocETransport && ds->isActive()))
                ds->openOrRefresh();
    }
    // The editors came back to the data just now: the state set while they
    // were paused is applied to them again.
    if (editState_)
        applyEditState(*editState_);
    if (!fieldFilled("cod_tip_op_transp")) {
        hideAllRouteEditors();
        ButtonLocIncDesc->hide();
    }
}

void TfeTransp::ButtonClearClick() { Memo1->clear(); }

// ============================================================ editing rules

bool TfeTransp::fieldFilled(const char* name) const
{
    if (!dsAnafETransp->isActive() || dsAnafETransp->recNo() < 0)
        return false;
    return !dsAnafETransp->fieldByName(name).isNull() && !dsAnafETransp->fieldByName(name).asString().isEmpty();
}

void TfeTransp::dsAnafETranspAfterScroll()
{
    // 1. A row without an operation type shows no route editors.
    if (!fieldFilled("cod_tip_op_transp"))
        hideAllRouteEditors();
    else
        operationTypeRule(operationText());
    // 2. The server's date, read again on every move.
    Dataset* clock = dmCon->dsDataPostgreSQL;
    clock->openOrRefresh();
    // 3. The edit state.
    Dataset* d = dsAnafETransp;
    const auto s = vx::forms::declarationEditState(
        !d->fieldByName("uit").isNull(), !d->fieldByName("data_incarcare_confirmare").isNull(),
        d->fieldByName("data_incep_transp").asDate(), clock->fieldByName("current_date").asDate());
    applyEditState(s);
}

void TfeTransp::applyEditState(DeclarationEditState s)
{
    editState_ = s;
    const bool editing = vx::forms::editingEnabled(s);
    const bool confirming = vx::forms::confirmationEnabled(s);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cxDBLookupComboBoxTipOp, GroupBoxDateTransport, ComboBoxSelectLocStart, ComboBoxSelectLocFinal,
             cxDBLookupComboBoxCodPtf, cxDBLookupComboBoxCodPtfFinal, cxDBLookupComboBoxCodBirouVamal,
             cxDBLookupComboBoxCodBirouVamalFinal, GroupBoxLocIncarcare, GroupBoxLocDescarcare, ButtonTrimiteXml,
             ButtonStergere})
        w->setEnabled(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonModifVehicul, cxDBLookupComboBoxTipConf, cxDBTextEdit1,
                                                      ButtonTrimiteConfirmare})
        w->setEnabled(confirming);
}

void TfeTransp::showKind(RouteEnd& end, std::optional<LocationKind> kind)
{
    end.address->setVisible(kind == LocationKind::Address);
    end.ptfLabel->setVisible(kind == LocationKind::BorderCrossing);
    end.ptf->setVisible(kind == LocationKind::BorderCrossing);
    end.customsLabel->setVisible(kind == LocationKind::Customs);
    end.customs->setVisible(kind == LocationKind::Customs);
}

void TfeTransp::hideRoute(RouteEnd& end)
{
    QScopedValueRollback<int> rule(ruleDepth_, ruleDepth_ + 1);
    showKind(end, std::nullopt);
    if (end.kinds->count() > 0)
        end.kinds->clear();
    if (!end.kinds->currentText().isEmpty())
        end.kinds->setEditText(QString());
}

void TfeTransp::hideAllRouteEditors()
{
    hideRoute(start_);
    hideRoute(final_);
}

void TfeTransp::rebuildKinds(RouteEnd& end, const OperationRoute& op)
{
    QScopedValueRollback<int> rule(ruleDepth_, ruleDepth_ + 1);
    const QString kept = end.emptiesTextOnRebuild ? QString() : end.kinds->currentText();
    const std::vector<LocationKind>& allowed = op.*end.allowed;
    const QStringList texts = vx::forms::kindTexts(allowed);
    QStringList current;
    for (int i = 0; i < end.kinds->count(); ++i)
        current << end.kinds->itemText(i);
    // The same items again would only repaint the list.
    if (current != texts) {
        end.kinds->clear();
        end.kinds->addItems(texts);
    }
    vx::forms::KindValues values;
    values.address = fieldFilled(end.addressColumn);
    values.borderCrossing = fieldFilled(end.ptfColumn);
    values.customs = fieldFilled(end.customsColumn);
    if (const auto kind = vx::forms::preselectKind(allowed, values)) {
        end.kinds->setCurrentIndex(end.kinds->findText(vx::forms::locationKindText(*kind)));
        showKind(end, kind);
    } else {
        // No current item; the editors keep the visibility they had.
        end.kinds->setCurrentIndex(-1);
        if (end.kinds->currentText() != kept)
            end.kinds->setEditText(kept);
    }
}

void TfeTransp::operationTypeRule(const QString& text)
{
    if (text.isEmpty()) {
        hideAllRouteEditors();
        ButtonLocIncDesc->hide();
        return;
    }
    if (const OperationRoute* op = vx::forms::findOperationRoute(text)) {
        rebuildKinds(start_, *op);
        rebuildKinds(final_, *op);
    }
    ButtonLocIncDesc->setVisible(!GroupBoxLocIncarcare->isHidden() || !GroupBoxLocDescarcare->isHidden());
}

QString TfeTransp::operationText() const
{
    // What the operation editor shows for the current row, read from its list.
    const int row = cxDBLookupComboBoxTipOp->rowOfKey(dsAnafETransp->fieldByName("cod_tip_op_transp").value());
    return row < 0 ? QString() : dseTranspTipOp->displayTextAt(row, dseTranspTipOp->fieldByName("den_op").index());
}

void TfeTransp::cxDBLookupComboBoxTipOpPropertiesChange()
{
    // The declarations close only to be read again at once (another document,
    // a refresh): the rule runs for what they show then.
    if (!dsAnafETransp->isActive())
        return;
    operationTypeRule(cxDBLookupComboBoxTipOp->shownText());
}

void TfeTransp::kindRule(RouteEnd& end)
{
    const QString text = end.kinds->currentText();
    if (text.isEmpty()) {
        showKind(end, std::nullopt);
        if (end.decidesLocIncDesc)
            ButtonLocIncDesc->hide();
        return;
    }
    const auto kind = vx::forms::locationKindFromText(text);
    if (!kind)
        return;
    showKind(end, kind);
    if (end.decidesLocIncDesc)
        ButtonLocIncDesc->setVisible(*kind == LocationKind::Address);
}

void TfeTransp::ComboBoxSelectLocStartChange() { kindRule(start_); }
void TfeTransp::ComboBoxSelectLocFinalChange() { kindRule(final_); }

void TfeTransp::dsAnafETranspBeforeInsert()
{
    // The country is null also when the documents list is closed or empty.
    const bool noCountry = !dsDocETransport->isActive() || dsDocETransport->recNo() < 0 ||
                           dsDocETransport->fieldByName("adr_cod_iso_tara").isNull();
    if (noCountry)
        throw vx::Error("Completati tara partenerului");
}

void TfeTransp::dsAnafETranspNewRecord()
{
    // The new row is already counted.
    dsAnafETransp->fieldByName("scv").setInteger(dsAnafETransp->recordCount());
}

QString TfeTransp::declaredTransportNotice()
{
    return QStringLiteral(
               "* In cazul in care modificati informatiile e-Transport in QUV, aceste modificari/corectii trebuie sa "
               "le transmiteti si la ANAF folosind butonul \"Notificare/Corectie\"!") +
           QStringLiteral("\r\r") +
           QStringLiteral("* In cazul confirmarilor trebuie sa folositi butonul \"Trimite confirmare\"!");
}

void TfeTransp::dsAnafETranspAfterPost()
{
    if (!dsAnafETransp->fieldByName("uit").isNull())
        vx::ui::MessageBox::showMessage(declaredTransportNotice());
}

void TfeTransp::cxDBCheckBoxDeclPostAvarieClick()
{
    if (!dsAnafETransp->isEditing())
        dsAnafETransp->edit();
    dsAnafETransp->fieldByName("decl_post_avarie").setString(cxDBCheckBoxDeclPostAvarie->isChecked() ? "D" : "");
}

// ============================================================ pickers

void TfeTransp::writeDeclaration(const std::vector<std::pair<const char*, QVariant>>& values)
{
    dsAnafETransp->edit();
    for (const auto& [name, value] : values) {
        const QString text = value.toString();
        dsAnafETransp->fieldByName(name).setValue(text.isEmpty() ? QVariant() : QVariant(text));
    }
}

void TfeTransp::pickLocality(const char* localitField, const char* judetField)
{
    if (!fLocalitateJudet || fLocalitateJudet->exec() != QDialog::Accepted)
        return;
    Dataset* list = fLocalitateJudet->dsLocalitateJudet;
    writeDeclaration({{localitField, list->fieldByName("localitate").value()},
                      {judetField, list->fieldByName("judet").value()}});
}

void TfeTransp::Button1Click() { pickLocality("li_localit", "li_judet"); }
void TfeTransp::Button2Click() { pickLocality("ld_localit", "ld_judet"); }

void TfeTransp::Button3Click()
{
    if (!fTransportatori)
        return;
    auto current = [this](const char* name) {
        return dsAnafETransp->isActive() && dsAnafETransp->recNo() >= 0 ? dsAnafETransp->fieldByName(name).asString()
                                                                        : QString();
    };
    fTransportatori->pDenTransp = current("tr_den");
    fTransportatori->pNrAuto = current("nr_auto");
    fTransportatori->pNrRemorca1 = current("nr_remorca_1");
    fTransportatori->pNrRemorca2 = current("nr_remorca_2");
    if (fTransportatori->exec() != QDialog::Accepted)
        return;
    writeDeclaration({{"tr_den", fTransportatori->pDenTransp},
                      {"tr_cod", fTransportatori->dsTransportatoritr_cod->value()},
                      {"tr_cod_tara", fTransportatori->dsTransportatoritr_cod_tara->value()},
                      {"nr_auto", fTransportatori->pNrAuto},
                      {"nr_remorca_1", fTransportatori->pNrRemorca1},
                      {"nr_remorca_2", fTransportatori->pNrRemorca2}});
}

// ============================================================ ANAF actions

namespace {

const char* const kNoDeclaration = "Completati informatiile de eTransport si tastati commit !";
const char* const kNoUit = "Nu exista cod UIT.";
const char* const kStateNotOk = "Starea nu este \"ok\". Apasati butonul \"Preluare stare\"";
const char* const kNoIndex = "(PreluareStare_eTrans) Nu exista index de incarcare, nu se poate prelua starea.";

// The declaration an action is about, as read from the current row.
struct Declaration {
    QDate dataDoc;
    QString tipDoc, nrDoc;
    int scv = 0;
    QString uit;  // empty when it has none
    QString indexIncarcare;
    vx::data::Timestamp cand;

    static Declaration read(Dataset& ds)
    {
        Declaration d;
        d.dataDoc = ds.fieldByName("data_doc").asDate();
        d.tipDoc = ds.fieldByName("tip_doc").asString();
        d.nrDoc = ds.fieldByName("nr_doc").asString();
        d.scv = ds.fieldByName("scv").asInteger();
        d.uit = ds.fieldByName("uit").asString();
        d.indexIncarcare = ds.fieldByName("index_incarcare").asString();
        d.cand = ds.fieldByName("cand").asTimestamp();
        return d;
    }
};

// "nrDoc=N, scv. S", the beginning of every answer line.
QString named(const QString& nrDoc, int scv) { return "nrDoc=" + nrDoc + ", scv. " + QString::number(scv); }

// The same for the current row, without failing when there is none.
QString namedCurrent(Dataset& ds)
{
    if (!ds.isActive() || ds.recNo() < 0)
        return named(QString(), 0);
    return named(ds.fieldByName("nr_doc").asString(), ds.fieldByName("scv").asInteger());
}

}  // namespace

// What sets one action apart from the others.
struct TfeTransp::AnafAction {
    bool needsSavedRow;            // a declaration row whose changes are saved
    const char* confirmedMessage;  // refuses a confirmed declaration; nullptr: no check
    bool needsUit;                 // refuses a declaration without UIT
    enum class Gate { None, WhenUit, Always } gate;
    bool needsIndex;     // refuses a declaration without an accepted action
    bool rereadInGuard;  // re-reads the declarations once more inside the guarded step
    bool rereadDocuments;
    enum class Lines { Content, ContentAndStatus, StateAndContent } lines;
    std::function<void(const Declaration&, const QString& urlMod, int&, QString&, QString&)> call;
};

bool TfeTransp::declarationConfirmed() const
{
    return !dsAnafETransp->fieldByName("data_incarcare_confirmare").isNull();
}

bool TfeTransp::declarationHasUit() const { return !dsAnafETransp->fieldByName("uit").isNull(); }

void TfeTransp::requireSavedDeclaration() const
{
    if (!dsAnafETransp->isActive() || dsAnafETransp->isEmpty())
        throw vx::Error(kNoDeclaration);
    if (dsAnafETransp->isEditing() && dsAnafETransp->isModified())
        throw vx::Error("tastati commit !");
}

void TfeTransp::actionStateGate() const
{
    const vx::data::Field& stare = dsAnafETransp->fieldByName("stare");
    const QString s = stare.asString();
    if (stare.isNull() || (s != QLatin1String("ok") && s != QLatin1String("nok")))
        throw vx::Error(kStateNotOk);
}

void TfeTransp::rereadDeclarations() { dsAnafETransp->refresh(); }

void TfeTransp::rereadDocuments()
{
    // Re-reading the documents reads the declarations of the current one again
    // from their first row: the declaration that was current stays current.
    std::optional<int> scv;
    if (dsAnafETransp->isActive() && dsAnafETransp->recNo() >= 0)
        scv = dsAnafETransp->fieldByName("scv").asInteger();
    dsDocETransport->refresh();
    if (scv && dsAnafETransp->isActive())
        dsAnafETransp->locate({"scv"}, {*scv});
}

void TfeTransp::runAnafAction(const AnafAction& a)
{
    vx::BusyCursor busy;
    if (a.needsSavedRow)
        requireSavedDeclaration();
    rereadDeclarations();
    if (a.confirmedMessage && declarationConfirmed())
        throw vx::Error(a.confirmedMessage);
    if (a.needsUit && !declarationHasUit())
        throw vx::Error(kNoUit);
    if (a.gate == AnafAction::Gate::Always || (a.gate == AnafAction::Gate::WhenUit && declarationHasUit()))
        actionStateGate();
    if (a.needsIndex && dsAnafETransp->fieldByName("index_incarcare").isNull())
        throw vx::Error(kNoIndex);

    std::optional<Declaration> d;
    try {
        if (a.rereadInGuard)
            rereadDeclarations();
        d = Declaration::read(*dsAnafETransp);
        int statusCode = 0;
        QString statusText, content;
        a.call(*d, v_eTranspMod, statusCode, statusText, content);
        Memo1->clear();
        const QString who = named(d->nrDoc, d->scv);
        if (statusCode != 200) {
            Memo1->appendPlainText("EROARE HTTP : " + who + ", StatusCode=" + QString::number(statusCode) +
                                   ", StatusText=" + statusText + ", content=" + content);
        } else {
            if (a.lines == AnafAction::Lines::StateAndContent)
                Memo1->appendPlainText(who + ", stare actualizata");
            Memo1->appendPlainText(who + ", content=" + content);
            if (a.lines == AnafAction::Lines::ContentAndStatus)
                Memo1->appendPlainText("StatusCode=" + QString::number(statusCode));
        }
    } catch (const std::exception& e) {
        const QString who = d ? named(d->nrDoc, d->scv) : namedCurrent(*dsAnafETransp);
        Memo1->appendPlainText("EROARE : " + who + ", err=" + vx::exceptionMessage(e));
    }

    rereadDeclarations();
    if (a.rereadDocuments)
        rereadDocuments();
}

void TfeTransp::ButtonTrimiteXmlClick()
{
    AnafAction a{true, "notificare deja confirmata", false, AnafAction::Gate::WhenUit, false, true, true,
                 AnafAction::Lines::Content,
                 [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                     fProcAnaf->Upload_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc, d.scv,
                                                  d.uit, code, text, content);
                 }};
    runAnafAction(a);
}

void TfeTransp::ButtonTrimiteConfirmareClick()
{
    AnafAction a{true, "notificare deja confirmata", true, AnafAction::Gate::Always, false, false, true,
                 AnafAction::Lines::Content,
                 [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                     fProcAnaf->Confirmare_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc, d.scv,
                                                      d.uit, code, text, content);
                 }};
    runAnafAction(a);
}

void TfeTransp::ButtonStergereClick()
{
    AnafAction a{false, "notificare deja confirmata", true, AnafAction::Gate::Always, false, false, true,
                 AnafAction::Lines::ContentAndStatus,
                 [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                     fProcAnaf->StergeNotif_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc,
                                                       d.scv, d.cand, d.uit, code, text, content);
                 }};
    runAnafAction(a);
}

void TfeTransp::ButtonPreluareStareClick()
{
    AnafAction a{false, nullptr, false, AnafAction::Gate::None, true, false, false,
                 AnafAction::Lines::StateAndContent,
                 [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                     fProcAnaf->GetStare_eTranspApi(urlMod, d.indexIncarcare, d.dataDoc, d.tipDoc, d.nrDoc, d.scv,
                                                    d.cand, code, text, content);
                 }};
    runAnafAction(a);
}

void TfeTransp::ButtonModifVehiculClick()
{
    {
        vx::BusyCursor busy;
        rereadDeclarations();
    }
    if (declarationConfirmed())
        throw vx::Error("Notificare deja confirmata");
    if (!declarationHasUit())
        throw vx::Error(kNoUit);
    if (!fModifVehicul)
        return;
    const Declaration d = Declaration::read(*dsAnafETransp);
    fModifVehicul->pPartener = dsDocETransport->fieldByName("partener").asString();
    fModifVehicul->pUIT = d.uit;
    fModifVehicul->pDataDoc = d.dataDoc;
    fModifVehicul->pTipDoc = d.tipDoc;
    fModifVehicul->pNrDoc = d.nrDoc;
    fModifVehicul->pScv = d.scv;
    fModifVehicul->exec();
    vx::BusyCursor busy;
    rereadDeclarations();
}

// ============================================================ ANAF messages

void TfeTransp::ButtonGetListaClick()
{
    vx::BusyCursor busy;
    int statusCode = 0;
    QString statusText, content;
    fProcAnaf->GetListaMesaje_eTranspApi(v_eTranspMod, ComboBoxNrZile->currentText(), dmCon->glEuCuiNum, statusCode,
                                         statusText, content);
    Memo2->clear();
    if (statusCode != 200) {
        Memo2->appendPlainText("StatusCode=" + QString::number(statusCode));
        Memo2->appendPlainText("StatusText=" + statusText);
        Memo2->appendPlainText("ListaMesaje=" + content);
        return;
    }
    {
        // The grid stops following the table while it is filled, and follows it
        // again whatever the outcome.
        struct Controls {
            Dataset* ds;
            ~Controls() { ds->enableControls(); }
        } controls{dsListaMsj};
        dsListaMsj->disableControls();
        fProcAnaf->ListaMesajeToDs_eTransp(content, *dsListaMsj);
    }
    // An answer without messages before any list was loaded leaves the table
    // closed: the grid and the memo stay empty.
    if (dsListaMsj->isActive())
        dsListaMsj->first();
}

void TfeTransp::dsListaMsjAfterScroll()
{
    Memo2->clear();
    Memo2->appendPlainText(dsListaMsj->fieldByName("mesaje").asString());
}

// ============================================================ recent addresses

void TfeTransp::ButtonLocIncDescClick()
{
    const QString operation = cxDBLookupComboBoxTipOp->shownText();
    if (operation.isEmpty())
        throw vx::Error("Alegeti \"Tip Operatiune\"");
    if (!feTranspLocIncDesc)
        return;
    feTranspLocIncDesc->pCodTipOpTransp = operation;
    if (feTranspLocIncDesc->exec() != QDialog::Accepted)
        return;
    // A shown address group takes the picked triple; a list the picker did not
    // offer for this operation leaves its group as it was.
    const TfeTranspLocIncDesc::Offer offer = TfeTranspLocIncDesc::offerFor(operation);
    const TfeTranspLocIncDesc& p = *feTranspLocIncDesc;
    std::vector<std::pair<const char*, QVariant>> values;
    if (!GroupBoxLocIncarcare->isHidden() && offer.loading)
        values.insert(values.end(), {{"li_localit", p.pLiLocalitate}, {"li_judet", p.pLiJudet},
                                     {"li_strada", p.pLiStrada}});
    if (!GroupBoxLocDescarcare->isHidden() && offer.unloading)
        values.insert(values.end(), {{"ld_localit", p.pLdLocalitate}, {"ld_judet", p.pLdJudet},
                                     {"ld_strada", p.pLdStrada}});
    if (!values.empty())
        writeDeclaration(values);
}
