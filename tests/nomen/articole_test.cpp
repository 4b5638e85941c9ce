// The two article lists, the code pickers and the pick into an article.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "nomen_fixture.h"
#include "platform/shell/shell.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/savedialog.h"

using vx::data::DatasetState;

namespace {

// Keeps the entries that start with prefix, in their order, so rows the fixture already holds stay
// out of the comparison. An empty prefix keeps every entry.
QStringList only(const QStringList& all, const QString& prefix)
{
    QStringList out;
    for (const QString& s : all)
        if (s.startsWith(prefix))
            out << s;
    return out;
}

}  // namespace

TEST_F(NomenTest, SixMonthsTabListsArticlesSoldOnInvoicesSinceTheLimit)
{
    // Each case makes one article and, unless tipDoc is empty, one sale with that document type
    // dated by the given SQL expression.
    struct Case {
        const char* articol;
        const char* tipDoc;  // empty: never sold
        const char* date;
    };
    // Only FactCI and FactCE sales dated on or after the six-month limit count. X3, on the limit
    // itself, is listed; X4, one day earlier, is not; and the AVZ_C and FactFI documents never
    // list an article.
    const Case cases[] = {
        {"X1 factura interna recenta", "FactCI", "current_date - 10"},
        {"X2 factura externa recenta", "FactCE", "current_date - 20"},
        {"X3 exact la limita", "FactCI", "(current_date - interval '6 months')::date"},
        {"X4 o zi inainte de limita", "FactCI", "(current_date - interval '6 months')::date - 1"},
        {"X5 doar aviz", "AVZ_C", "current_date - 3"},
        {"X6 doar factura furnizor", "FactFI", "current_date - 3"},
        {"X7 nevandut", "", ""},
    };
    for (const Case& c : cases) {
        article(c.articol);
        if (*c.tipDoc)
            sold(c.articol, c.tipDoc, c.date);
    }
    // A second qualifying sale of X1 must not duplicate its row in the list.
    sold("X1 factura interna recenta", "FactCE", "current_date - 2");  // sold twice: listed once

    // Calls the handler directly instead of clicking, so this checks the query rather than the
    // button wiring.
    art->ButtonCautaArt6LuniClick();
    EXPECT_EQ(only(names(art->dsArticoleUltimele6Luni), "X"),
              QStringList({"X1 factura interna recenta", "X2 factura externa recenta", "X3 exact la limita"}));
    EXPECT_FALSE(art->dsArticole->isActive()) << "a search reads only its own tab";

    art->ButtonCautaArtToateClick();
    QStringList every;
    for (const Case& c : cases)
        every << c.articol;
    // The all-articles list includes unsold articles and must show them in the order of the cases.
    EXPECT_EQ(only(names(art->dsArticole), "X"), every);
    // Every row of the table is listed, fixture rows included.
    EXPECT_EQ(art->dsArticole->recordCount(), std::stoi(value("select count(*) from articol")));
}

TEST_F(NomenTest, NamesComeFromTheGeneralDatabaseAndUnknownCodesKeepAnEmptyName)
{
    // A has codes present in the general database, B has codes absent from it, and C has no codes
    // at all.
    article("A cunoscut", "03222220-2", "08051022");
    article("B necunoscut", "99999999-9", "99999999");
    article("C fara coduri");
    // A code on several rows of the nomenclature names the article once, with the first row's text.
    execGen("insert into nc (cnkey, cod_nc, nbdash, dashes, dm_ro) values "
            "('080510220090', '08051022', '4', '- - - -', 'Alt rand al aceluiasi cod')");
    // The count checked next shows that the extra nomenclature row does not duplicate the article
    // in the list.
    art->ButtonCautaArtToateClick();
    ASSERT_TRUE(boxes->errors().isEmpty());
    EXPECT_EQ(names(art->dsArticole).count("A cunoscut"), 1);

    struct Expect {
        const char* articol;
        const char* codCpv;
        const char* denCpv;
        const char* codNc;
        const char* denNc;
    };
    const Expect rows[] = {
        {"A cunoscut", "03222220-2", "Portocale", "08051022", "Portocale dulci, proaspete"},
        {"B necunoscut", "99999999-9", "", "99999999", ""},
        {"C fara coduri", "", "", "", ""},
    };
    // An unknown code keeps its value but gets an empty name, and an article without codes shows
    // four empty fields.
    for (const Expect& e : rows) {
        select(art->dsArticole, e.articol);
        auto f = [&](const char* name) { return art->dsArticole->fieldByName(name).asString(); };
        EXPECT_EQ(QStringList({f("cod_cpv"), f("den_cpv_ro"), f("cod_nc"), f("den_nc_ro")}),
                  QStringList({e.codCpv, e.denCpv, e.codNc, e.denNc}))
            << e.articol;
    }
}

TEST_F(NomenTest, ARefusedGeneralDatabaseConnectionReachesTheErrorDialog)
{
    // Pointing the general connection at a database that does not exist makes the name lookup
    // fail. Because the search goes through the button, the error must reach the message recorder
    // exactly once and leave the list closed.
    con->conQuvGen->setDatabase("nu_exista");
    art->ButtonCautaArtToate->click();
    ASSERT_EQ(boxes->errors().size(), 1);
    EXPECT_FALSE(art->dsArticole->isActive());
}

// The names need nothing in the company database but dblink: the general
// database is reached as the program's settings say, also with a password
// that needs quoting.
TEST_F(NomenTest, NamesNeedOnlyDblinkInTheCompanyDatabase)
{
    // Removes the company database's own helper function and table, so only dblink is left to
    // reach the general database.
    exec("drop function o_quv_gen_connstr()");
    exec("drop table conexiune_quv_gen");
    // A quote, a backslash and a space mean the password has to be quoted and escaped in the
    // connection string.
    con->conQuvGen->setPassword("o'par\\ola x");
    article("A cunoscut", "03222220-2", "08051022");
    sold("A cunoscut", "FactCI", "current_date - 1");
    struct Case {
        const char* tab;
        // Member pointers let one loop run each tab's search handler and then read that tab's
        // dataset.
        void (TfArticole::*search)();
        vx::data::Dataset* TfArticole::*list;
    };
    const Case cases[] = {{"6 luni", &TfArticole::ButtonCautaArt6LuniClick, &TfArticole::dsArticoleUltimele6Luni},
                          {"toate", &TfArticole::ButtonCautaArtToateClick, &TfArticole::dsArticole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        (art->*c.search)();
        ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
        select(art->*c.list, "A cunoscut");
        EXPECT_EQ((art->*c.list)->fieldByName("den_cpv_ro").asString(), "Portocale");
        EXPECT_EQ((art->*c.list)->fieldByName("den_nc_ro").asString(), "Portocale dulci, proaspete");
    }
}

// A role that is not a superuser and logs in with the password from libpq's
// password file (the settings hold none): the general database refuses dblink
// such a role unless the connection string carries the password, so the
// search passes on the one the program's own connection used.
TEST_F(NomenTest, APlainRoleWithThePasswordFileSearches)
{
    // The assertion reports a cluster set up without this role, instead of failing later with a
    // login error.
    const char* const role = "quv_plain";  // scripts/pgcluster: password "quv_plain", scram only
    ASSERT_EQ(value("select count(*) from pg_roles where rolname = 'quv_plain' and not rolsuper"), "1")
        << "the test cluster lacks the plain role: restart it with scripts/pgcluster";
    // The role needs table rights in both databases to read the lists and the names.
    exec("grant select, insert, update, delete on all tables in schema public to quv_plain");
    execGen("grant select on all tables in schema public to quv_plain");
    article("A cunoscut", "03222220-2", "08051022");
    sold("A cunoscut", "FactCI", "current_date - 1");

    QTemporaryDir dir;
    QFile pgpass(dir.filePath("pgpass"));
    ASSERT_TRUE(pgpass.open(QIODevice::WriteOnly));
    // One line in the libpq password file format host:port:database:user:password, with * matching
    // any database.
    pgpass.write(QString("127.0.0.1:%1:*:quv_plain:quv_plain\n").arg(vx::test::PgEnv::get().port).toUtf8());
    pgpass.close();
    pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // libpq ignores a file others can read
    // Both connections drop their stored password and switch to the role, so only the password
    // file can supply one.
    for (vx::data::Connection* c : {con->conQuv, con->conQuvGen}) {
        c->disconnect();
        c->setUsername(role);
        c->setPassword(QString());
    }
    // the server asks this role for its password
    EXPECT_THROW(con->conQuvGen->connect(), vx::Error);
    // The variable is set only after the refused connect, and the guard clears it when the test
    // ends so other tests do not inherit it.
    qputenv("PGPASSFILE", pgpass.fileName().toUtf8());
    const auto restore = qScopeGuard([] { qunsetenv("PGPASSFILE"); });

    struct Case {
        const char* tab;
        // Here the member pointers name the buttons, so each search runs through a real click.
        QPushButton* TfArticole::*search;
        vx::data::Dataset* TfArticole::*list;
    };
    const Case cases[] = {{"6 luni", &TfArticole::ButtonCautaArt6Luni, &TfArticole::dsArticoleUltimele6Luni},
                          {"toate", &TfArticole::ButtonCautaArtToate, &TfArticole::dsArticole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The recorder is cleared for each tab so an error from the first search is not blamed on
        // the second.
        boxes->clear();
        (art->*c.search)->click();
        EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
        ASSERT_TRUE((art->*c.list)->isActive());
        select(art->*c.list, "A cunoscut");
        EXPECT_EQ((art->*c.list)->fieldByName("den_cpv_ro").asString(), "Portocale");
        EXPECT_EQ((art->*c.list)->fieldByName("den_nc_ro").asString(), "Portocale dulci, proaspete");
    }
}

// A pick for each code and tab: the picker's current row goes into the
// article, which stays in edit mode until the user saves it.
TEST_F(NomenTest, PickFillsCodeAndNameAndLeavesTheRowUnsaved)
{
    struct Case {
        const char* name;
        vx::data::Dataset* TfArticole::*list;
        void (TfArticole::*handler)();
        vx::forms::CodePicker* picker;
        const char* pickerField;
        const char* code;
        const char* column;
        const char* nameField;
        const char* expectedName;
    };
    // Each case gives the tab's dataset, the handler that opens the picker, the picker and its
    // code field, the code to choose, the article column and name field it fills, and the name
    // expected from the nomenclature.
    const Case cases[] = {
        {"cpv 6 luni", &TfArticole::dsArticoleUltimele6Luni,
         &TfArticole::cxGrid1DBTableView1cod_cpvPropertiesButtonClick, cpv, "cod_cpv", "03142500-3", "cod_cpv",
         "den_cpv_ro", "Oua"},
        {"nc 6 luni", &TfArticole::dsArticoleUltimele6Luni, &TfArticole::ButtonEdit, nc, "cod_nc", "04072100",
         "cod_nc", "den_nc_ro", "Oua de gaini proaspete"},
        {"cpv toate", &TfArticole::dsArticole, &TfArticole::cxGrid2DBTableView1cod_cpvPropertiesButtonClick, cpv,
         "cod_cpv", "15110000-2", "cod_cpv", "den_cpv_ro", "Carne"},
        {"nc toate", &TfArticole::dsArticole, &TfArticole::cxGrid2DBTableView1cod_ncPropertiesButtonClick, nc,
         "cod_nc", "02013000", "cod_nc", "den_nc_ro", "Dezosata"},
    };
    // A sale dated yesterday puts the article on both tabs.
    article("Z articol", "03212100-1", "07019050");
    sold("Z articol", "FactCI", "current_date - 1");
    art->ButtonCautaArt6LuniClick();
    art->ButtonCautaArtToateClick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vx::data::Dataset* ds = art->*c.list;
        // The other tab saved this article's code: a save from a list that
        // still shows the code it replaced would be refused, so it is read again.
        ds->refresh();
        select(ds, "Z articol");
        // The stored code before the pick, kept to show that the pick alone saves nothing.
        const std::string before = value(std::string("select ") + c.column + " from articol where articol = 'Z articol'");
        // withModal runs the first function and hands the modal widget it opens to the second,
        // which must be the expected picker.
        withModal([&] { (art->*c.handler)(); },
                  [&](QWidget* w) {
                      EXPECT_EQ(w, c.picker);
                      // Moves the picker's list to the wanted code before pressing OK.
                      ASSERT_TRUE(c.picker->list()->locate({c.pickerField}, {c.code}));
                      c.picker->okButton()->click();
                  });
        // The pick leaves the article row in Edit state.
        EXPECT_EQ(ds->state(), DatasetState::Edit);
        EXPECT_EQ(ds->fieldByName(c.column).asString(), c.code);
        EXPECT_EQ(ds->fieldByName(c.nameField).asString(), c.expectedName);
        EXPECT_EQ(value(std::string("select ") + c.column + " from articol where articol = 'Z articol'"), before)
            << "nothing is saved before the user posts";
        // Posting writes the code to the database. Every case saves, which is why each case
        // refreshes its dataset first.
        ds->post();
        EXPECT_EQ(value(std::string("select ") + c.column + " from articol where articol = 'Z articol'"), c.code);
        EXPECT_EQ(ds->fieldByName(c.nameField).asString(), c.expectedName) << "the name stays after the save";
    }
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
}

TEST_F(NomenTest, CancelledOrEmptyPickChangesNothing)
{
    article("Z articol", "03212100-1", "07019050");
    art->ButtonCautaArtToateClick();
    select(art->dsArticole, "Z articol");
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
    };
    // A cancelled picker, and an OK pressed while the filter hides every row, must both leave the
    // row in Browse with its old code.
    const Case cases[] = {
        {"cancel", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }},
        {"filter hides every code",
         [this](QWidget*) {
             nc->cxGrid1->setFilterText(0, "nu exista un asemenea cod");
             nc->okButton()->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        withModal([&] { art->cxGrid2DBTableView1cod_ncPropertiesButtonClick(); }, c.act);
        EXPECT_EQ(art->dsArticole->state(), DatasetState::Browse);
        EXPECT_EQ(art->dsArticole->fieldByName("cod_nc").asString(), "07019050");
        // Cleared so the filter set by the second case cannot carry into a later open of the
        // picker.
        nc->cxGrid1->clearFilter();
    }
}

// A double click chooses the code of the row clicked, whatever row the list
// stood on, and closes the picker as its OK does.
TEST_F(NomenTest, DoubleClickChoosesTheCodeClicked)
{
    article("Z articol", "03212100-1", "07019050");
    art->ButtonCautaArtToateClick();
    select(art->dsArticole, "Z articol");
    // Opens the nc picker, double-clicks the row holding code in the way the given function does,
    // then checks the article took that code.
    auto pick = [this](const QString& code, const std::function<void(int)>& doubleClick) {
        SCOPED_TRACE(code.toStdString());
        withModal([&] { art->cxGrid2DBTableView1cod_ncPropertiesButtonClick(); },
                  [&](QWidget*) {
                      // Putting the list on the article's current code makes sure the row
                      // double-clicked is a different one.
                      ASSERT_TRUE(nc->dsNc->locate({"cod_nc"}, {"07019050"}));
                      const int field = nc->dsNc->fieldByName("cod_nc").index();
                      // Finds the dataset row holding the wanted code and hands it to the
                      // double-click action. If no row matches, the test fails.
                      for (int r = 0; r < nc->dsNc->recordCount(); ++r)
                          if (nc->dsNc->valueAt(r, field).toString() == code) return doubleClick(r);
                      FAIL() << "no such code";
                  });
        // The double click must close the picker and fill in the code, which cancel() then
        // discards before the next pick.
        EXPECT_FALSE(nc->isVisible());
        EXPECT_EQ(art->dsArticole->fieldByName("cod_nc").asString(), code);
        art->dsArticole->cancel();
    };
    // With the mouse: the row pressed, then double-clicked.
    pick("02013000", [this](int row) {
        QTableView* v = nc->cxGrid1->view();
        // shownRow converts the dataset row into the row the view displays, and the centre of that
        // row's first cell receives the clicks.
        const QPoint at = v->visualRect(v->model()->index(nc->cxGrid1->shownRow(row), 0)).center();
        // A real double click arrives after a press and a release, so those are sent first.
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
    });
    // A double click reported for a row the list does not stand on.
    pick("04072100", [this](int row) { emit nc->cxGrid1->rowActivated(row); });
}

TEST_F(NomenTest, PickerReadsItsListOnceAndReopensOnTheLastChoice)
{
    art->ButtonCautaArtToateClick();
    select(art->dsArticole, "Portocale");
    // The first open loads the list, and the chosen code is then cancelled out of the article.
    withModal([&] { art->cxGrid2DBTableView1cod_cpvPropertiesButtonClick(); },
              [&](QWidget*) {
                  ASSERT_TRUE(cpv->dsCpv->locate({"cod_cpv"}, {"44111200-3"}));
                  cpv->ButtonOk->click();
              });
    art->dsArticole->cancel();
    const int count = cpv->dsCpv->recordCount();
    // A code added after the first open must not appear when the picker opens again.
    execGen("insert into n_cpv (cod_cpv, den_cpv_ro) values ('00000000-0', 'Cod adaugat ulterior')");
    withModal([&] { art->cxGrid2DBTableView1cod_cpvPropertiesButtonClick(); },
              [&](QWidget*) {
                  // The same row count, with the list still on the previous choice, shows that the
                  // list was not read again.
                  EXPECT_EQ(cpv->dsCpv->recordCount(), count);
                  EXPECT_EQ(cpv->dsCpv->fieldByName("cod_cpv").asString(), "44111200-3");
                  cpv->reject();
              });
}

TEST_F(NomenTest, NcPickerKeepsTheNomenclatureOrder)
{
    nc->FormShow();
    QStringList keys;
    for (int r = 0; r < nc->dsNc->recordCount(); ++r)
        keys << nc->dsNc->valueAt(r, nc->dsNc->fieldByName("cnkey").index()).toString();
    QStringList sorted = keys;
    sorted.sort();
    // The rows must arrive already in cnkey order, with the name column second.
    EXPECT_EQ(keys, sorted);
    EXPECT_EQ(nc->cxGrid1->column(1).caption(), "den_nc_ro");
}

TEST_F(NomenTest, EllipsisButtonOfTheCodeCellOpensThePicker)
{
    article("Z articol", "03212100-1", "07019050");
    // The form must be shown at a real size so the grid lays out the cell whose editor carries the
    // ellipsis button.
    art->resize(1280, 800);
    art->show();
    art->PageControl1->setCurrentWidget(art->TabSheet2);
    art->ButtonCautaArtToate->click();
    select(art->dsArticole, "Z articol");
    QTableView* view = art->cxGrid2->view();
    // The view row of the article, which can differ from its dataset record number.
    const int row = art->cxGrid2->shownRow(art->dsArticole->recNo());
    const QModelIndex cell = view->model()->index(row, art->cxGrid2->columnIndex("cod_nc"));
    view->setCurrentIndex(cell);
    // Opening the editor creates the ellipsis button, which is found below by its object name once
    // events have been processed.
    view->edit(cell);
    QApplication::processEvents();
    auto* ellipsis = view->findChild<QToolButton*>("ellipsis");
    ASSERT_NE(ellipsis, nullptr);
    withModal(
        [&] {
            ellipsis->click();
            // Gives the event loop time to open the picker from the click.
            QTest::qWait(50);
        },
        [&](QWidget*) {
            ASSERT_TRUE(nc->dsNc->locate({"cod_nc"}, {"04072100"}));
            nc->ButtonOK->click();
        });
    // Lets the editor take the picked value before the fields are read.
    QApplication::processEvents();
    EXPECT_EQ(art->dsArticole->fieldByName("cod_nc").asString(), "04072100");
    EXPECT_EQ(art->dsArticole->fieldByName("den_nc_ro").asString(), "Oua de gaini proaspete");
    // As with the other picks, the row is left in edit mode and unsaved.
    EXPECT_TRUE(art->dsArticole->isEditing());
}

TEST_F(NomenTest, SearchSavesAPendingPickFirst)
{
    article("Z articol", "03212100-1", "07019050");
    sold("Z articol", "FactCE", "current_date - 1");
    art->ButtonCautaArt6LuniClick();
    select(art->dsArticoleUltimele6Luni, "Z articol");
    // ButtonEdit opens the nc picker from the six-month tab and leaves the row in Edit state.
    withModal([&] { art->ButtonEdit(); },
              [&](QWidget*) {
                  ASSERT_TRUE(nc->dsNc->locate({"cod_nc"}, {"17019910"}));
                  nc->ButtonOK->click();
              });
    // The search click must post the pending edit before reloading. The code is then stored, and
    // the list returns to Browse with the new name.
    art->ButtonCautaArt6Luni->click();
    EXPECT_EQ(value("select cod_nc from articol where articol = 'Z articol'"), "17019910");
    EXPECT_EQ(art->dsArticoleUltimele6Luni->state(), DatasetState::Browse);
    select(art->dsArticoleUltimele6Luni, "Z articol");
    EXPECT_EQ(art->dsArticoleUltimele6Luni->fieldByName("den_nc_ro").asString(), "Zahar alb");
}

TEST_F(NomenTest, RefusedSavesKeepTheRowInEditMode)
{
    art->ButtonCautaArtToateClick();
    const int before = art->dsArticole->recordCount();
    struct Case {
        const char* name;
        const char* articol;  // empty: left empty
        const char* expected;
    };
    // An empty name is refused by the form with a required-field message, and a duplicate name by
    // the database's unique key. Either way exactly one error is shown and the row stays in
    // Insert.
    const Case cases[] = {
        {"required name", "", "Campul \"articol\" trebuie completat."},
        {"duplicate name", "Portocale", "duplicate key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        art->dsArticole->append();
        if (*c.articol)
            art->dsArticole->fieldByName("articol").setString(c.articol);
        art->dsArticole->fieldByName("um").setString("KG");
        boxes->clear();
        // Posting through the grid's navigator, as a user would, routes a refused save to the
        // message boxes.
        art->cxGrid2->navigator()->trigger(vx::ui::Navigator::Post);
        ASSERT_FALSE(boxes->errors().isEmpty());
        EXPECT_TRUE(boxes->errors().first().contains(c.expected)) << boxes->errors().first().toStdString();
        EXPECT_EQ(boxes->errors().size(), 1);
        EXPECT_EQ(art->dsArticole->state(), DatasetState::Insert);
        // Cancelling drops the rejected row, so the record count ends where it started.
        art->dsArticole->cancel();
    }
    EXPECT_EQ(art->dsArticole->recordCount(), before);

    // A new row starts with the flags the table would give it, and saves as shown.
    art->dsArticole->append();
    art->dsArticole->fieldByName("articol").setString("Articol nou");
    boxes->clear();
    art->cxGrid2->navigator()->trigger(vx::ui::Navigator::Post);
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    // concat_ws joins the four boolean flags as t or f, in the order listed.
    EXPECT_EQ(value("select concat_ws(',', risc_evaziune_fiscala, risc_evaziune_fiscala_etransport, da_nu_stocabil, "
                    "discontinued) from articol where articol = 'Articol nou'"),
              "f,f,t,f");
}

TEST_F(NomenTest, ExportNeedsRowsAndACancelledDialogChangesNothing)
{
    int asked = 0;
    QString proposed, filter;
    // Records each dialog shown and answers with an empty name, which counts as cancelling.
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog& d) {
        ++asked;
        proposed = d.fileName();
        filter = d.filter();
        return QString();
    });
    struct Case {
        QPushButton* TfArticole::*button;
        QPushButton* TfArticole::*search;
        QLabel* TfArticole::*path;
        const char* file;
    };
    // Each case pairs an export button with its tab's search button and path label, and with the
    // file name the dialog should propose.
    const Case cases[] = {
        {&TfArticole::ButtonExportExcelArt6, &TfArticole::ButtonCautaArt6Luni, &TfArticole::LabelPathSaveFileArt6,
         "ArticoleVanduteInUltimele6Luni.xlsx"},
        {&TfArticole::ButtonExportExcelArtToate, &TfArticole::ButtonCautaArtToate,
         &TfArticole::LabelPathSaveFileArtToate, "ToateArticolele.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE((art->*c.path)->text().isEmpty());
        boxes->clear();
        asked = 0;
        (art->*c.button)->click();  // no search yet
        // Before any search, the export refuses with a single error and never opens the dialog.
        EXPECT_EQ(boxes->errors(), QStringList({"Apasati butonul \"Cauta\"."}));
        EXPECT_EQ(asked, 0);

        (art->*c.search)->click();
        (art->*c.path)->setText("/tmp/anterior.xlsx");
        boxes->clear();
        (art->*c.button)->click();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(proposed.endsWith(c.file)) << proposed.toStdString();
        EXPECT_EQ(filter, "*.xlsx");
        // A cancel produces no message at all.
        EXPECT_TRUE(boxes->texts().isEmpty());
        EXPECT_EQ((art->*c.path)->text(), "/tmp/anterior.xlsx");
    }
    // Clears the hook so later tests get no canned answers.
    vx::ui::SaveDialog::setTestAnswer({});
}

TEST_F(NomenTest, ExportWritesTheWorkbookAndTheLabelOpensTheLastOne)
{
    QTemporaryDir dir;
    QString answer;
    // Each export gets whatever name answer holds at the time of the click.
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) { return answer; });
    vx::shell::ShellRecorder shell;
    art->ButtonCautaArtToate->click();
    art->cxGrid2->setFilterText(0, "port");  // what the grid shows is what is written
    // The second name has no extension, so only the start of the label's path is checked below.
    for (const char* name : {"prima.xlsx", "a doua"}) {
        answer = dir.filePath(name);
        boxes->clear();
        art->ButtonExportExcelArtToate->click();
        EXPECT_EQ(boxes->texts(), QStringList({"Fisierul a fost exportat."}));
        EXPECT_TRUE(boxes->errors().isEmpty());
    }
    const QString second = art->LabelPathSaveFileArtToate->text();
    EXPECT_TRUE(second.startsWith(dir.filePath("a doua"))) << second.toStdString();
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << second.toStdString();
    // An .xlsx workbook is a ZIP archive, and ZIP archives begin with the bytes PK.
    EXPECT_EQ(f.read(2), "PK");
    EXPECT_TRUE(QFile::exists(dir.filePath("prima.xlsx")));

    // Clicking the label asks the shell to open the last exported file, hidden. The six-month
    // label, with nothing exported yet, must make no call or only a call with an empty target.
    art->LabelPathSaveFileArtToateClick();
    art->LabelPathSaveFileArt6Click();  // nothing exported there yet
    ASSERT_GE(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls().first().verb, "open");
    EXPECT_EQ(shell.calls().first().target, second);
    EXPECT_EQ(shell.calls().first().showCommand, vx::shell::ShowHidden);
    EXPECT_TRUE(shell.calls().size() == 1 || shell.calls().at(1).target.isEmpty());
    // Clears the hook again so later tests see the real dialog behaviour.
    vx::ui::SaveDialog::setTestAnswer({});
}
