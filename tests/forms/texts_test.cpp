// The workspace's visible texts, each as the user reads it: tab, group, label
// and button captions, the grids' column titles in their order, the hint of
// the transporter code, the fixed notice beside the title and the notice
// after saving a declared transport. A typo in any of them fails here.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "forms_fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/pagecontrol.h"

namespace {

// The text a control shows: a button's or a check box's caption, a label's
// text, a group's title.
QString shownText(const QObject* o)
{
    // QAbstractButton covers both push buttons and check boxes. A control of any other kind
    // returns a marker naming its class, so the failure message shows what was found instead.
    if (auto* b = qobject_cast<const QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(o))
        return g->title();
    return QStringLiteral("<no text: %1>").arg(QString::fromLatin1(o->metaObject()->className()));
}

// Pairs a control's objectName with the text it must show; text is UTF-8.
struct Caption {
    const char* control;  // objectName
    const char* text;
};

// Each name must match exactly one child widget of the workspace, so a renamed or duplicated
// control fails as well as a wrong text.
const Caption kCaptions[] = {
    // documents tab
    {"LabelTitlu", "Documente e-Transport"},
    {"ButtonCauta", "Cauta"},
    // declaration editor: top bar
    {"Button4", "Vezi actiuni"},
    {"LabelScv", "Scv"},
    {"LabelUit", "UIT"},
    {"ButtonSendMail", "E-mail (UIT)"},
    {"Label28", "Intrebari si raspunsuri RO e-Transport (ANAF)"},
    {"Label31", "Help"},
    // operation, transport data, ANAF's answer
    {"LabelTipOp", "Tip Operatiune *"},
    {"cxDBCheckBoxDeclPostAvarie", "PostAvarieANAF"},
    {"LabelDataIncep", "Data incep. transport *"},
    {"LabelTrDen", "Denumire transportator *"},
    {"LabelTrCod", "Cod transportator"},
    {"LabelTrTara", "Tara transportator *"},
    {"Button3", "Transportatori"},
    {"LabelNrVehicul", "Numar vehicul *"},
    {"LabelNrRem1", "Nr. remorca 1"},
    {"LabelNrRem2", "Nr. remorca 2"},
    {"LabelRaspuns", "Raspuns ANAF:"},
    {"ButtonClear", "Clear"},
    // route start
    {"LabelComboBoxSelectLocStart", "Selectati loc start traseu rutier"},
    {"LabelCodPtf", "Punct de frontiera"},
    {"LabelCodBirouVamal", "Birou vamal"},
    {"ButtonLocIncDesc", "Locatii adresa"},
    {"LabelcxDBMemoLiLocalit", "Localitate *"},
    {"Button1", "..."},
    {"LabelcxDBMemoLiJudet", "Judet *"},
    {"LabelcxDBMemoLiStrada", "Strada *"},
    {"LabelcxDBMemoLiAlte", "Alte informatii"},
    // route end
    {"LabelComboBoxSelectLocFinal", "Selectati loc final traseu rutier"},
    {"LabelCodPtfFinal", "Punct de frontiera"},
    {"LabelCodBirouVamalFinal", "Birou vamal"},
    {"LabelcxDBMemoLdLocalit", "Localitate *"},
    {"Button2", "..."},
    {"LabelcxDBMemoLdJudet", "Judet *"},
    {"LabelcxDBMemoLdStrada", "Strada *"},
    {"LabelcxDBMemoLdAlte", "Alte informatii"},
    // ANAF actions, last action, vehicle change
    {"ButtonTrimiteXml", "Notificare/Corectie"},
    {"ButtonStergere", "Stergere notificare"},
    {"ButtonPreluareStare", "Preluare stare"},
    {"ButtonModifVehicul", "Modificare vehicul"},
    {"LabelActiune", "Ultima Actiune"},
    {"LabelIndexIncarcare", "Index Incarcare"},
    {"LabelDataIncarcare", "Data Incarcare"},
    {"LabelStare", "Stare"},
    {"LabelDataStare", "Data Stare"},
    {"LabelErrIncarcare", "Ultima Eroare"},
    {"LabelErrStare", "Err Stare"},
    {"LabelNrAutoModif", "Nr.auto modif"},
    {"LabelNrRem1Modif", "Nr.remorca1"},
    {"LabelNrRem2Modif", "Nr.remorca2"},
    {"LabelDataModifVehicul", "Data modif. vehicul"},
    {"LabelObsModifVehicul", "Obs modif. vehicul"},
    // confirmation
    {"GroupBoxTipConfirmare", "Confirmare"},
    {"LabelTipConf", "Tip confirmare"},
    {"ButtonTrimiteConfirmare", "Trimite confirmare"},
    {"LabelDataIncarcareConf", "Data incarcare confirmare"},
    {"LabelObsConf", "Observatii"},
    // positions tab
    {"ButtonExportExcel", "Export Excel"},
    {"LabelUltimulFisier", "Ultimul fisier exportat: "},
    {"Label30", "Vezi articole cu risc fiscal ridicat - OPANAF 802/2022"},
    // messages tab
    {"ButtonGetLista", "Obtine lista mesaje"},
    {"Label27", "Numarul de zile pentru care se afiseaza raspunsurile"},
};

// titles and fields are parallel: entry i of each describes the grid's column i.
struct Columns {
    const char* grid;
    QStringList titles;  // in their order
    QStringList fields;
};

// The lists are compared whole, so a missing, extra or moved column fails.
const Columns kColumns[] = {
    {"cxGrid1",
     {"DataDoc", "TipDoc", "NrDoc", "Trebuie UIT ?", "UIT", "Mag", "Partener", "TaraPartener", "Moneda", "GrBruta",
      "ValFaraTva(Lei)", "DataFactDinBcasa", "NrFactDinBcasa", "GrNeta"},
     {"data_doc", "tip_doc", "nr_doc", "se_trimite", "uit", "magazie_sursa", "partener", "adr_cod_iso_tara", "moneda",
      "greutate_bruta", "total_valoare_fara_tva", "data_fact_din_bcasa", "nr_fact_din_bcasa", "greutate_neta"}},
    {"cxGrid3",
     {"Scv", "Articol", "Cant", "Pret", "ValFaraTva", "TotalGrNeta", "TotalGrBruta", "RiscEvaziune", "GreutateNeta",
      "GreutateBruta", "CodNC", "DetaliuArticol", "Stocabil"},
     {"scv", "articol", "cant", "pret", "val_fara_tva", "total_gr_neta", "total_gr_bruta",
      "risc_evaziune_fiscala_etransport", "greutate_neta", "greutate_bruta", "cod_nc", "detaliu_articol",
      "da_nu_stocabil"}},
};

}  // namespace

TEST_F(WorkspaceTest, CaptionsOfTabsGroupsLabelsAndButtons)
{
    EXPECT_EQ(ws->windowTitle(), "feTransp");
    EXPECT_EQ(ws->PageControl1->count(), 2);
    EXPECT_EQ(ws->PageControl1->tabText(0), "Documente eTransport");
    EXPECT_EQ(ws->PageControl1->tabText(1), "Mesaje ANAF");
    EXPECT_EQ(ws->PageControl2->count(), 2);
    EXPECT_EQ(ws->PageControl2->tabText(0), "Informatii e-Transport");
    EXPECT_EQ(ws->PageControl2->tabText(1), "Pozitii document");
    for (const Caption& c : kCaptions) {
        SCOPED_TRACE(c.control);
        // findChildren searches recursively, so controls on any tab or group are found by name
        // alone.
        const QList<QWidget*> found = ws->findChildren<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(shownText(found[0]), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(ws->cxDBMemoTrCod->toolTip(), "CNP, NIF, CUI sau caracterele \"PF\" in cazul persoanelor fizice romane");
    QStringList days;
    for (int i = 0; i < ws->ComboBoxNrZile->count(); ++i)
        days << ws->ComboBoxNrZile->itemText(i);
    // The day choices must be exactly these values, in this order; the default selection is "1".
    EXPECT_EQ(days, QStringList({"1", "2", "3", "5", "10", "30", "60"}));
    EXPECT_EQ(ws->ComboBoxNrZile->currentText(), "1");
}

TEST_F(WorkspaceTest, GridColumnsInTheirOrder)
{
    for (const Columns& g : kColumns) {
        SCOPED_TRACE(g.grid);
        auto* grid = ws->findChild<vx::ui::DataGrid*>(QString::fromLatin1(g.grid));
        ASSERT_NE(grid, nullptr);
        QStringList titles, fields;
        // Captions and field names are collected in view column order, 0 to columnCount, so the
        // comparison checks the order too.
        for (int i = 0; i < grid->columnCount(); ++i) {
            titles << grid->column(i).caption();
            fields << grid->column(i).fieldName();
        }
        EXPECT_EQ(titles, g.titles);
        EXPECT_EQ(fields, g.fields);
    }
    // The messages grid: the one column of the message list.
    ASSERT_EQ(ws->cxGrid2->columnCount(), 1);
    EXPECT_EQ(ws->cxGrid2->column(0).fieldName(), "mesaje");
}

TEST_F(WorkspaceTest, NoticesReadAsWritten)
{
    // The notice contains Romanian diacritics, so the expected text is decoded from UTF-8 before
    // comparing.
    EXPECT_EQ(ws->LabelImportant->text(),
              QString::fromUtf8(
                  "IMPORTANT: Vehicule rutiere care fac obiectul monitorizării în sistemul RO e-Transport sunt cele "
                  "care au o masă maximă autorizată de minimum 2,5 tone, încărcate cu bunuri cu risc fiscal ridicat "
                  "cu o masă brută totală mai mare de 500 kg sau o valoare totală fara TVA mai mare de 10.000 de lei, "
                  "cat si pentru toate tipurile de bunuri care fac obiectul transportului internațional"));
    // A static notice with two starred paragraphs separated by two carriage returns, compared
    // character for character.
    EXPECT_EQ(TfeTransp::declaredTransportNotice(),
              "* In cazul in care modificati informatiile e-Transport in QUV, aceste modificari/corectii trebuie sa "
              "le transmiteti si la ANAF folosind butonul \"Notificare/Corectie\"!\r\r"
              "* In cazul confirmarilor trebuie sa folositi butonul \"Trimite confirmare\"!");
}
