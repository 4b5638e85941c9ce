// The workspace's window: the two top tabs, the documents grid over the
// declaration editor (fetransp_layout_editor.cpp) and the positions tab.
#include "forms/fetransp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "forms/formkit.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/pagecontrol.h"

using vx::forms::heading;
using vx::forms::label;
using vx::forms::make;
using vx::ui::DataGrid;

namespace {

const char* const kImportant =
    "IMPORTANT: Vehicule rutiere care fac obiectul monitorizării în sistemul RO e-Transport sunt cele care au o masă "
    "maximă autorizată de minimum 2,5 tone, încărcate cu bunuri cu risc fiscal ridicat cu o masă brută totală mai "
    "mare de 500 kg sau o valoare totală fara TVA mai mare de 10.000 de lei, cat si pentru toate tipurile de bunuri "
    "care fac obiectul transportului internațional";

const char* const kSumFormat = "#,##0.00";

}  // namespace

void TfeTransp::buildWindow()
{
    // Because the layout is created with the window as its parent, it is installed on the window
    // directly and needs no setLayout call.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    PageControl1 = make<vx::ui::PageControl>(this, "PageControl1");
    root->addWidget(PageControl1);
    // The documents tab also builds the declaration editor and the positions tab, so every control
    // of both sub-tabs exists once this call returns.
    TabSheet1 = buildDocumentsTab();
    TabSheet2 = buildMessagesTab();
    PageControl1->addTab(TabSheet1, "Documente eTransport");
    PageControl1->addTab(TabSheet2, "Mesaje ANAF");
    // This is only the starting size: the splitter and the stretch factors below share out any
    // later resize.
    resize(1280, 800);
}

// Top to bottom: a red heading beside the monitoring notice, the search bar, then a vertical
// splitter with the documents grid over a second tab control holding the declaration editor and
// the document's positions.
QWidget* TfeTransp::buildDocumentsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet1");
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    auto* head = new QHBoxLayout;
    // The label is styled as a level-3 heading and then coloured red through its palette.
    LabelTitlu = heading(label(tab, "LabelTitlu", "Documente e-Transport"), 3);
    {
        // palette() returns a copy, so the colour takes effect only through the setPalette call
        // that follows.
        QPalette p = LabelTitlu->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        LabelTitlu->setPalette(p);
    }
    // The notice contains letters outside ASCII, so it is read with fromUtf8 rather than relying
    // on the default narrow-string conversion.
    LabelImportant = label(tab, "LabelImportant", QString::fromUtf8(kImportant));
    LabelImportant->setWordWrap(true);
    // Without autoFillBackground the label paints no background, and the Window colour set below
    // would never appear.
    LabelImportant->setAutoFillBackground(true);
    LabelImportant->setContentsMargins(6, 3, 6, 3);
    {
        QPalette p = LabelImportant->palette();
        p.setColor(QPalette::Window, QColor("#fff6d5"));
        LabelImportant->setPalette(p);
    }
    head->addWidget(LabelTitlu, 0, Qt::AlignVCenter);
    head->addSpacing(12);
    // Stretch 1 gives the notice all the spare width of the row, while the title keeps its natural
    // size.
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
    // With collapsing turned off, dragging the handle cannot shrink the documents grid or the
    // editor below its minimum to nothing.
    SplitterDoc->setChildrenCollapsible(false);
    cxGrid1 = make<DataGrid>(SplitterDoc, "cxGrid1");
    vx::forms::setupListGrid(cxGrid1, dsDocETransport, vx::forms::ListRows::BrowseOnly);
    // Fixed widths: sizing to the content would read every row at each search.
    struct Column {
        const char* field;
        const char* caption;
        int width;
        const char* format;
    };
    // Each column is a field, a caption, a fixed width and an optional display format. A null
    // format becomes an empty QString, so text and date columns get no formatting.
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
        cxGrid1->addColumn(c.field, c.caption, c.width, {.displayFormat = c.format ? QString(c.format) : QString()});
    cxGrid1->setMinimumHeight(150);
    SplitterDoc->addWidget(cxGrid1);

    PageControl2 = make<vx::ui::PageControl>(SplitterDoc, "PageControl2");
    TabSheet3 = buildDeclarationEditor();
    TabSheet4 = buildPositionsTab();
    PageControl2->addTab(TabSheet3, "Informatii e-Transport");
    PageControl2->addTab(TabSheet4, "Pozitii document");
    SplitterDoc->addWidget(PageControl2);
    // When the window is resized, spare height is split 2:3 between the grid and the editor tabs.
    // setSizes only sets the split the window opens with.
    SplitterDoc->setStretchFactor(0, 2);
    SplitterDoc->setStretchFactor(1, 3);
    SplitterDoc->setSizes({250, 440});
    v->addWidget(SplitterDoc, 1);
    return tab;
}

// The positions of the current document, with the export button, the label showing the path of the
// last exported file and a link to the high-risk article list above the grid.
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
    // The label starts empty. ButtonExportExcelClick passes it to runGridExport as job.pathLabel,
    // and clicking it opens the file through openExportedFile.
    LabelPathSave = vx::forms::linkLabel(tab, "LabelPathSave", QString(), [this] { LabelPathSaveClick(); });
    Label30 = vx::forms::linkLabel(tab, "Label30", "Vezi articole cu risc fiscal ridicat - OPANAF 802/2022",
                                  [this] { Label30Click(); });
    top->addWidget(ButtonExportExcel);
    top->addWidget(LabelUltimulFisier);
    top->addWidget(LabelPathSave, 1);
    top->addWidget(Label30);
    v->addLayout(top);

    cxGrid3 = make<DataGrid>(tab, "cxGrid3");
    vx::forms::setupListGrid(cxGrid3, dsDocPoz, vx::forms::ListRows::BrowseOnly);
    cxGrid3->addColumn("scv", "Scv");
    cxGrid3->addColumn("articol", "Articol", 190);
    cxGrid3->addColumn("cant", "Cant");
    cxGrid3->addColumn("pret", "Pret");
    cxGrid3->addColumn("val_fara_tva", "ValFaraTva", 0, {.displayFormat = kSumFormat});
    cxGrid3->addColumn("total_gr_neta", "TotalGrNeta", 0, {.displayFormat = kSumFormat});
    cxGrid3->addColumn("total_gr_bruta", "TotalGrBruta", 0, {.displayFormat = kSumFormat});
    cxGrid3->addColumn("risc_evaziune_fiscala_etransport", "RiscEvaziune");
    cxGrid3->addColumn("greutate_neta", "GreutateNeta");
    cxGrid3->addColumn("greutate_bruta", "GreutateBruta");
    cxGrid3->addColumn("cod_nc", "CodNC");
    cxGrid3->addColumn("detaliu_articol", "DetaliuArticol", 130);
    cxGrid3->addColumn("da_nu_stocabil");
    // The three total columns get both a footer sum and a per-group sum, each in kSumFormat.
    for (const char* sum : {"val_fara_tva", "total_gr_bruta", "total_gr_neta"}) {
        cxGrid3->setFooterSum(sum, kSumFormat);
        cxGrid3->setGroupSum(sum, kSumFormat);
    }
    // Stretch 1 gives the grid all the height the button row does not take.
    v->addWidget(cxGrid3, 1);
    return tab;
}
