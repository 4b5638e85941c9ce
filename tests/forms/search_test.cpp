// The search of the documents workspace: which documents are listed, how each
// is classified, and what the declarations and positions of a document show.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "forms_fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/navigator.h"

namespace {

struct Classified {
    const char* nrDoc;
    const char* seTrimite;  // nullptr: not listed
    const char* why;
};

// The demo documents of the last 30 days, each built for one rule.
const Classified kClasses[] = {
    {"FCI-2001", "Trebuie UIT", "RO, exactly 500 kg and 9,999.99 lei: the weight limit counts"},
    {"FCI-2002", "Nu trebuie UIT", "RO, 499.99 kg and 9,999.99 lei: below both limits"},
    {"FCI-2003", "Trebuie UIT", "RO, exactly 10,000 lei: the value limit counts"},
    {"FCI-2004", "Trebuie UIT", "RO, 2,500 EUR: the value is taken in lei"},
    {"FCI-2012", "Nu trebuie UIT", "RO, no exchange rate: a null value fails its comparison"},
    {"AVC-1002", "Nu trebuie UIT", "RO below the limits"},
    {"FCI-2005", nullptr, "RO partner without high-risk positions"},
    {"FCI-2006", "probleme Pret risc", "RO, a high-risk position priced 0"},
    {"FCI-2007", "probleme GrBruta risc", "RO, a high-risk article without a gross weight"},
    {"FCI-2008", nullptr, "RO, the only high-risk position has a negative quantity"},
    {"AVC-1003", "Trebuie UIT", "RO, 804 kg of cement"},
    {"AVC-1001", "Trebuie UIT", "a delivery note that was invoiced later stays listed"},
    {"FCI-2010", nullptr, "an invoice created from an AVZ_C"},
    {"BC-5001", "Trebuie UIT", "a B_Casa with 570 kg of oil"},
    {"FFI-7001", "Trebuie UIT", "RO supplier, 760 kg of eggs"},
    {"AVF-7000", "Trebuie UIT", "a supplier's delivery note stays listed"},
    {"FFI-7000", nullptr, "a supplier invoice created from an AVZ_F"},
    {"FCE-3001", "Trebuie UIT", "foreign partner with stockable goods"},
    {"FCE-3002", "Trebuie UIT", "foreign partner, goods without fiscal risk"},
    {"FCE-3003", "fara art. stocabile", "foreign partner, services only"},
    {"FCE-3004", "fara art. stocabile", "foreign partner, quantities zero or negative"},
    {"FCE-3005", "probleme Pret", "foreign partner, price 0 and weight 0: the price is reported first"},
    {"FCE-3006", "probleme GrBruta", "foreign partner, gross weight 0"},
    {"FCE-3007", "Trebuie UIT", "export"},
    {"FCI-2011", "partener fara tara", "partner without a country"},
    {"CMR-9001", "partener fara tara", "document without a partner"},
    {"CMR-9002", "Trebuie UIT", "a CMR that was invoiced later stays listed"},
    {"FCE-3008", nullptr, "an invoice created from a CMR, whatever the date of the source"},
    {"AVF-7100", "Trebuie UIT", "intra-EU acquisition"},
    {"FFE-8001", "Trebuie UIT", "import; the position with quantity 0 is left out"},
    {"CWR-6001", "Trebuie UIT", "a warehouse receipt stays listed"},
    {"FFE-8002", nullptr, "an invoice created from a warehouse receipt"},
    {"NIR-4001", nullptr, "not one of the nine document types"},
    {"FCI-1901", nullptr, "older than the start date"},
};

}  // namespace

// Runs one 30-day search and then walks kClasses. For each document, whether selectDoc finds it
// must match whether seTrimite is non-null. ASSERT_EQ stops the test at the first listing
// mismatch. When the document is not found, the current row is some other document, so checking
// its se_trimite would compare the wrong row. A listed document must also show exactly the
// expected se_trimite text.
TEST_F(WorkspaceTest, ClassifiesEveryDocumentOfTheDemo)
{
    search(30);
    for (const Classified& c : kClasses) {
        // Each failure inside this iteration carries the document number and the rule it was built
        // for, so one message says which classification broke.
        SCOPED_TRACE(std::string(c.nrDoc) + ": " + c.why);
        const bool listed = selectDoc(c.nrDoc);
        ASSERT_EQ(listed, c.seTrimite != nullptr);
        if (listed)
            EXPECT_EQ(doc("se_trimite").toStdString(), c.seTrimite);
    }
}

// Checks the gross weight and the value without VAT that the documents list computes for a
// document. It also checks that the grid's filter row matches a value in the same format the
// column shows it.
TEST_F(WorkspaceTest, ShowsTotalsInLeiFromTheRiskySetForRomanianPartners)
{
    search(30);
    struct Totals {
        const char* nrDoc;
        double grBruta, valoare;
    };
    // The values come from the demo data. FCI-2004's 2,500 EUR at 4.975 gives 2,500 × 4.975 =
    // 12,437.5 lei. FCE-3002's 10,400 EUR at 4.974 gives 51,729.6 lei.
    const Totals cases[] = {
        {"FCI-2001", 500.0, 9999.99},      // the service position is neither stockable nor risky
        {"FCI-2004", 120.0, 12437.5},      // 2,500 EUR at 4.975
        {"FCE-3002", 368.0, 51729.6},      // foreign: every stockable position, 10,400 EUR at 4.974
    };
    for (const Totals& t : cases) {
        SCOPED_TRACE(t.nrDoc);
        ASSERT_TRUE(selectDoc(t.nrDoc));
        // The totals are read back as floats, so they are compared within 1e-6 rather than
        // exactly.
        EXPECT_NEAR(ws->dsDocETransport->fieldByName("greutate_bruta").asFloat(), t.grBruta, 1e-6);
        EXPECT_NEAR(ws->dsDocETransport->fieldByName("total_valoare_fara_tva").asFloat(), t.valoare, 1e-6);
    }
    // FCI-2012 has no exchange rate, so its lei total must be null, not zero; kClasses expects it
    // not to need a UIT.
    ASSERT_TRUE(selectDoc("FCI-2012"));
    EXPECT_TRUE(ws->dsDocETransport->fieldByName("total_valoare_fara_tva").isNull());

    // The filter row finds a total as the column shows it.
    vx::ui::DataGrid* grid = ws->cxGrid1;
    // The text is typed with a thousands separator, as the column displays it. In kClasses only
    // FCI-2001 and FCI-2002 carry 9,999.99 lei.
    QTest::keyClicks(grid->filterEditor(grid->columnIndex("total_valoare_fara_tva")), "9,999.99");
    QStringList shown;
    // After filtering, a shown row index no longer equals the dataset row, so each visible row is
    // mapped through datasetRow before nr_doc is read.
    for (int i = 0; i < grid->shownRowCount(); ++i)
        shown << ws->dsDocETransport->valueAt(grid->datasetRow(i), ws->dsDocETransport->fieldByName("nr_doc").index())
                     .toString();
    // Sorting makes the comparison independent of the grid's current row order.
    shown.sort();
    EXPECT_EQ(shown, QStringList({"FCI-2001", "FCI-2002"}));
}

// BC-5001 must show its base invoice FCI-1999, dated two days before today. A document of another
// type, FCI-2001, must leave both base-document columns null.
TEST_F(WorkspaceTest, BCasaShowsItsBaseDocumentAndOthersShowNone)
{
    search(30);
    ASSERT_TRUE(selectDoc("BC-5001"));
    EXPECT_EQ(ws->dsDocETransport->fieldByName("data_fact_din_bcasa").asDate(), QDate::currentDate().addDays(-2));
    EXPECT_EQ(doc("nr_fact_din_bcasa"), "FCI-1999");
    ASSERT_TRUE(selectDoc("FCI-2001"));
    EXPECT_TRUE(ws->dsDocETransport->fieldByName("data_fact_din_bcasa").isNull());
    EXPECT_TRUE(ws->dsDocETransport->fieldByName("nr_fact_din_bcasa").isNull());
}

// Checks that data_doc never increases from one row to the next. The grid must show every dataset
// row, since no filter is set here.
TEST_F(WorkspaceTest, ListsNewestDocumentsFirst)
{
    search(30);
    auto* d = ws->dsDocETransport;
    // More than two rows guarantees that the loop compares at least two neighbouring pairs.
    ASSERT_GT(d->recordCount(), 2);
    const int date = d->fieldByName("data_doc").index();
    for (int r = 1; r < d->recordCount(); ++r)
        ASSERT_GE(d->valueAt(r - 1, date).toDate(), d->valueAt(r, date).toDate()) << "row " << r;
    EXPECT_EQ(ws->cxGrid1->shownRowCount(), d->recordCount());
}

// Changing the start date edit alone must not requery. The row count stays the same and FCI-1901,
// older than 30 days, stays absent. Only clicking Cauta applies the 60-day start; FCI-1901 then
// appears and the count grows.
TEST_F(WorkspaceTest, StartDateTakesEffectOnlyWithCauta)
{
    search(30);
    const int rows = ws->dsDocETransport->recordCount();
    ws->cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-60));
    EXPECT_EQ(ws->dsDocETransport->recordCount(), rows);
    EXPECT_FALSE(selectDoc("FCI-1901"));
    ws->ButtonCauta->click();
    EXPECT_TRUE(selectDoc("FCI-1901"));
    EXPECT_GT(ws->dsDocETransport->recordCount(), rows);
}

// Checks the state right after the fixture builds the workspace, with no search run. The mode is
// "prod" and the start date is 30 days back. The operation-type dataset is open with 11 rows, and
// each dataset in the list below is still closed.
TEST_F(WorkspaceTest, CreationSetsSegmentDateAndOperationTypesOnly)
{
    EXPECT_EQ(ws->v_eTranspMod, "prod");
    EXPECT_EQ(ws->cxDateEditCautaDoc->value().toDate(), QDate::currentDate().addDays(-30));
    EXPECT_TRUE(ws->dseTranspTipOp->isActive());
    EXPECT_EQ(ws->dseTranspTipOp->recordCount(), 11);
    for (vx::data::Dataset* ds : {ws->dsDocETransport, ws->dsAnafETransp, ws->dsDocPoz, con->dsIsoTara,
                                  con->dsDataPostgreSQL, fLocalitateJudet->dsLocalitateJudet,
                                  dmProcAnaf->dsAnafETranspActiuni})
        EXPECT_FALSE(ds->isActive()) << ds->objectName().toStdString();
}

// Hooks afterOpen and afterRefresh of ten datasets to record each name and whether a wait cursor
// was overriding at that moment. A search must open them in the expected order with the wait
// cursor shown throughout and removed at the end. A second search must refresh all ten.
TEST_F(WorkspaceTest, SearchOpensTheTenDatasetsInOrderUnderABusyCursor)
{
    std::vector<std::string> opened;
    bool busy = true;
    // This vector only decides which datasets get the hooks; its order plays no part in the order
    // check.
    std::vector<vx::data::Dataset*> ten = {ws->dsDocETransport,       con->dsIsoTara,
                                           con->dsPtf,                con->dsBirouVamal,
                                           con->dsTipConfirmare,      fLocalitateJudet->dsLocalitateJudet,
                                           ws->dsDocPoz,              dmProcAnaf->dsAnafETranspActiuni,
                                           con->dsDataPostgreSQL,     ws->dsAnafETransp};
    for (vx::data::Dataset* ds : ten) {
        auto record = [&opened, &busy](vx::data::Dataset& d) {
            opened.push_back(d.objectName().toStdString());
            // Once any callback sees no wait cursor, busy stays false for the rest of the test.
            busy = busy && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        ds->afterOpen = record;
        ds->afterRefresh = record;
    }
    search(30);
    const std::vector<std::string> order = {"dsDocETransport", "dsAnafETransp", "dsIsoTara", "dsPtf", "dsBirouVamal",
                                            "dsTipConfirmare", "dsLocalitateJudet", "dsDocPoz",
                                            "dsAnafETranspActiuni", "dsDataPostgreSQL"};
    // In this order; the declarations' move rule also reads the server's date on the way.
    auto pos = opened.begin();
    for (const std::string& n : order) {
        // Each find starts at the previous match, so the names must occur in this order as a
        // subsequence. A dataset opened again, or other entries in between, do not fail the check.
        pos = std::find(pos, opened.end(), n);
        ASSERT_NE(pos, opened.end()) << n << " not opened in order";
    }
    EXPECT_TRUE(busy);
    // The search must leave no override cursor behind, otherwise the window would stay
    // busy-looking after it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A second search refreshes all ten.
    opened.clear();
    ws->ButtonCauta->click();
    for (const std::string& n : order)
        EXPECT_NE(std::find(opened.begin(), opened.end(), n), opened.end()) << n;
}

// With a null start date, Cauta must show exactly this one error and never open the documents
// dataset.
TEST_F(WorkspaceTest, SearchWithoutAStartDateIsRefused)
{
    ws->cxDateEditCautaDoc->setNull();
    ws->ButtonCauta->click();
    EXPECT_EQ(boxes->errors(), QStringList{"Completati data de inceput a cautarii."});
    EXPECT_FALSE(ws->dsDocETransport->isActive());
}

// Renaming the table makes the step that reads it fail. The expected result is exactly one error
// naming the table. dsTipConfirmare, earlier in the checked order, stays open, while dsDocPoz and
// dsAnafETranspActiuni, later in the order, are never opened. No search(30) is run first; the
// default start date of 30 days back lets Cauta start.
TEST_F(WorkspaceTest, DatabaseErrorEndsTheSearchAtItsStep)
{
    exec("alter table localitate_judet_tara rename to localitate_judet_tara_x");
    ws->ButtonCauta->click();
    ASSERT_EQ(boxes->errors().size(), 1);
    EXPECT_TRUE(boxes->errors()[0].contains("localitate_judet_tara")) << boxes->errors()[0].toStdString();
    EXPECT_TRUE(con->dsTipConfirmare->isActive());
    EXPECT_FALSE(ws->dsDocPoz->isActive());
    EXPECT_FALSE(dmProcAnaf->dsAnafETranspActiuni->isActive());
}

// FCI-2003's demo history is an accepted notification followed by a refused correction. The
// declaration fields show the notification's UIT, state and index, while err_incarcare carries the
// later correction's error. The documents list instead shows the error row's action, and its UIT
// comes from that row.
TEST_F(WorkspaceTest, DeclarationShowsTheLastAcceptedActionAndTheErrorAfterIt)
{
    search(30);
    // notificare, then a refused correction: the notification's data and the correction's error
    ASSERT_TRUE(selectDoc("FCI-2003"));
    EXPECT_EQ(decl("actiune"), "notificare");
    EXPECT_EQ(decl("uit"), "6C8D0F2H4K6M8P79");
    EXPECT_EQ(decl("stare"), "ok");
    EXPECT_EQ(decl("index_incarcare"), "5001001003");
    EXPECT_TRUE(decl("err_incarcare").startsWith("eroare transmitere XML - corectie: "));
    EXPECT_EQ(ws->cxDBTextEditActiune->text(), "notificare");
    EXPECT_EQ(ws->cxDBMemo4->toPlainText(), "6C8D0F2H4K6M8P79");
    // The documents list shows the UIT because the error row carries it; its last action is the error.
    EXPECT_EQ(doc("uit"), "6C8D0F2H4K6M8P79");
    EXPECT_EQ(doc("actiune"), "eroare corectie");

    // A successful action after an error clears "Ultima Eroare".
    exec("insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, index_incarcare, uit) "
         "values (current_date - 5, 'FactCI', 'FCI-2003', 1, 'corectie', '5001009999', '6C8D0F2H4K6M8P79')");
    // Only the declarations dataset is refreshed, so the test checks only the declaration's fields
    // and memo after the insert.
    ws->dsAnafETransp->refresh();
    EXPECT_EQ(decl("actiune"), "corectie");
    EXPECT_TRUE(ws->dsAnafETransp->fieldByName("err_incarcare").isNull());
    EXPECT_TRUE(ws->cxDBMemoErrIncarcare->toPlainText().isEmpty());
}

// For each document the first declaration is selected and its action, UIT, confirmation date and
// error are compared. The documents list's uit column is compared as well. An empty string stands
// for an empty value, so a deletion, a refused first notification and a declaration that was never
// sent all show no UIT.
TEST_F(WorkspaceTest, DeclarationActionFieldsByHistory)
{
    search(30);
    struct Case {
        const char* nrDoc;
        const char* actiune;
        const char* uit;  // "" for none
        bool confirmed;
        bool error;
        const char* docUit;
    };
    const Case cases[] = {
        {"FCI-2001", "confirmare", "4P8K2N6Q1R9T3W36", true, false, "4P8K2N6Q1R9T3W36"},
        {"FCI-2004", "stergere", "", false, false, ""},                // a deletion leaves no UIT
        {"FCE-3002", "", "", false, true, ""},                         // only a refused first notification
        {"FCE-3007", "modifVehicul", "2F4H6K8M0P2R4T02", false, false, "2F4H6K8M0P2R4T02"},
        {"BC-5001", "", "", false, false, ""},                         // saved, never sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nrDoc);
        ASSERT_TRUE(selectDoc(c.nrDoc));
        selectDecl(1);
        EXPECT_EQ(decl("actiune").toStdString(), c.actiune);
        EXPECT_EQ(decl("uit").toStdString(), c.uit);
        EXPECT_EQ(!ws->dsAnafETransp->fieldByName("data_incarcare_confirmare").isNull(), c.confirmed);
        EXPECT_EQ(!ws->dsAnafETransp->fieldByName("err_incarcare").isNull(), c.error);
        EXPECT_EQ(doc("uit").toStdString(), c.docUit);
    }
    // FCE-3007's last action is a vehicle change, so the declaration must also carry the new
    // plate, the reason and the post-breakdown flag.
    ASSERT_TRUE(selectDoc("FCE-3007"));
    EXPECT_EQ(decl("nr_auto_modif_vehicul"), "CJ22TRR");
    EXPECT_EQ(decl("obs_modif_vehicul"), "defectiune tehnica la Iasi");
    EXPECT_TRUE(ws->dsAnafETransp->fieldByName("da_nu_post_avarie_anaf").asBoolean());
}

// Adds a second declaration (scv 2) with its own UIT to FCE-3001 before searching. The list's uit
// column must join both UITs with ", ", and actiune must show notificare.
TEST_F(WorkspaceTest, DocumentsListJoinsTheUitsOfItsDeclarations)
{
    exec("insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, actiune, index_incarcare, uit) "
         "values (current_date - 1, 'FactCE', 'FCE-3001', 2, 'notificare', '5001009998', 'SECONDUIT0000002')");
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    EXPECT_EQ(doc("uit"), "8D0F2H4K6M8P0R88, SECONDUIT0000002");
    EXPECT_EQ(doc("actiune"), "notificare");
}

TEST_F(WorkspaceTest, DeclarationsAndPositionsFollowTheCurrentDocument)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    EXPECT_EQ(ws->dsAnafETransp->recordCount(), 2);
    EXPECT_EQ(ws->dsDocPoz->recordCount(), 2);  // the service position is listed too
    EXPECT_EQ(ws->cxGrid3->footerText("val_fara_tva"), "5,400.00");
    ASSERT_TRUE(selectDoc("FCI-2001"));
    EXPECT_EQ(ws->dsAnafETransp->recordCount(), 1);
    EXPECT_EQ(ws->dsDocPoz->recordCount(), 3);
    EXPECT_EQ(ws->cxGrid3->footerText("total_gr_bruta"), "500.00");
    EXPECT_EQ(ws->cxGrid3->footerText("val_fara_tva"), "10,149.99");
    ASSERT_TRUE(selectDoc("AVC-1001"));
    EXPECT_EQ(ws->dsAnafETransp->recordCount(), 0);
}

TEST_F(WorkspaceTest, SortedAndGroupedDocumentsStillDriveDeclarationsAndPositions)
{
    // The window is shown at a fixed size so that the view has geometry; visualRect then gives
    // real points to click.
    ws->resize(1280, 800);
    ws->show();
    search(30);
    vx::ui::DataGrid* g = ws->cxGrid1;
    QTableView* v = g->view();
    // Clicks the centre of column 2 in a view row and lets the resulting selection events run
    // before the test reads the current document.
    auto clickRow = [&](int row) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 2)).center());
        QApplication::processEvents();
    };
    auto articles = [&] {
        QStringList out;
        const int f = ws->dsDocPoz->fieldByName("articol").index();
        for (int r = 0; r < ws->dsDocPoz->recordCount(); ++r) out << ws->dsDocPoz->valueAt(r, f).toString();
        return out;
    };
    // Sorted by nr_doc descending, FFI-7001 is the highest number of the 26 listed documents. The
    // 26 are the entries of kClasses with a non-null seTrimite.
    g->sortBy("nr_doc", Qt::DescendingOrder);
    clickRow(0);
    EXPECT_EQ(doc("nr_doc"), "FFI-7001");
    EXPECT_EQ(articles(), QStringList({"Oua categoria A"}));
    EXPECT_EQ(g->navigator()->infoText(), "Inregistrarea 1 din 26");

    // Grouped by type: the row of another group puts the workspace on that
    // group's first document; the navigator moves over the documents in the
    // order shown.
    g->addGroupColumn("tip_doc");
    QApplication::processEvents();
    clickRow(0);
    EXPECT_TRUE(g->isOnGroupRow());
    // Clicking the group row puts the workspace on that group's first document. The positions
    // dataset follows, listing AVC-1003's two articles.
    EXPECT_EQ(doc("nr_doc"), "AVC-1003");  // AVZ_C, the highest number first
    EXPECT_EQ(articles(), QStringList({"Ciment Portland 40kg", "Laptop 15 inch"}));
    EXPECT_EQ(g->navigator()->infoText(), "Inregistrarea 1 din 26");
    g->navigator()->trigger(vx::ui::Navigator::Next);
    QApplication::processEvents();
    EXPECT_EQ(doc("nr_doc"), "AVC-1002");
    EXPECT_EQ(articles(), QStringList({"Portocale"}));
    // The view's current row must also show AVC-1002, so the navigator moves the grid's selection,
    // not only the dataset.
    EXPECT_EQ(v->model()->index(v->currentIndex().row(), 2).data().toString(), "AVC-1002");
    // Grouping and sort are removed at the end, so the grid's display state does not carry past
    // this test.
    g->clearGrouping();
    g->clearSort();
}

TEST_F(WorkspaceTest, SearchHidesTheRouteWhenTheDeclarationHasNoOperationType)
{
    // The declaration of AVC-1003 loses its operation type before the search. Because AVC-1003 is
    // dated today, it becomes the first and current row.
    exec("update anaf_e_transp set cod_tip_op_transp = null where nr_doc = 'AVC-1003'");
    search(30);
    // The newest document is AVC-1003 (today): its declaration has no operation type.
    ASSERT_EQ(doc("nr_doc"), "AVC-1003");
    for (QWidget* w : std::initializer_list<QWidget*>{ws->GroupBoxLocIncarcare, ws->GroupBoxLocDescarcare,
                                                      ws->cxDBLookupComboBoxCodPtf, ws->LabelCodPtf,
                                                      ws->cxDBLookupComboBoxCodBirouVamalFinal,
                                                      ws->ButtonLocIncDesc})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // With no operation type, the start-location combo gets no items and the final-location combo
    // shows no text.
    EXPECT_EQ(ws->ComboBoxSelectLocStart->count(), 0);
    EXPECT_TRUE(ws->ComboBoxSelectLocFinal->currentText().isEmpty());
}

// A search against a database server that stopped answering (its process
// stopped, as a stalled host does) ends at the statement limit of the
// settings file with an error that says so, instead of freezing the window;
// the grid keeps the rows it had, and once the server answers again the next
// search runs on a fresh connection.
class StalledServerTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        // Set before WorkspaceTest::SetUp so the fixture starts with a 3-second statement limit;
        // the expected error text quotes that value.
        settingsLines = "statementTimeout=3\n";
        WorkspaceTest::SetUp();
    }
};

TEST_F(StalledServerTest, ASearchEndsAtTheStatementLimitWithAClearErrorAndTheGridKeepsItsRows)
{
    search(30);
    const int rows = ws->dsDocETransport->recordCount();
    ASSERT_GT(rows, 0);
    ASSERT_TRUE(selectDoc("FCE-3002"));
    qint64 waited = 0;
    {
        // pg_backend_pid() is PostgreSQL's process id of the server session serving con->conQuv.
        // Stopping that process makes the connection's next statement hang. The block limits the
        // stop to the timed click.
        vx::test::StoppedServerProcess stalled(
            QByteArray(con->conQuv->exec("select pg_backend_pid()").rawAt(0, 0)).toInt());
        ASSERT_TRUE(stalled.stopped()) << stalled.problem();
        QElapsedTimer clock;
        clock.start();
        ws->ButtonCauta->click();
        waited = clock.elapsed();
    }

    ASSERT_EQ(boxes->errors().size(), 1);
    EXPECT_TRUE(boxes->errors()[0].startsWith("Serverul bazei de date nu a raspuns in 3 s (limita unei cereri, "
                                              "database/statementTimeout in fisierul de setari)"))
        << boxes->errors()[0].toStdString();
    // The lower bound of 2,900 ms leaves timer slack below the 3 s limit. The upper bound shows
    // the search ended at the limit instead of hanging.
    EXPECT_GE(waited, 2900);
    EXPECT_LT(waited, 10000);
    // After the failure the dataset and the grid must keep the earlier rows, and FCE-3002 must
    // still be the current document.
    EXPECT_EQ(ws->dsDocETransport->recordCount(), rows);
    EXPECT_EQ(ws->cxGrid1->shownRowCount(), rows);
    EXPECT_EQ(doc("nr_doc"), "FCE-3002");
    // Once the server answers again, a new search must return the same rows.
    search(30);
    EXPECT_EQ(ws->dsDocETransport->recordCount(), rows);
}
