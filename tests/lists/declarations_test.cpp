// The declarations list over a fresh company database with its own rows.
#include <gtest/gtest.h>
#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/dmcon.h"
#include "forms/fanafetransp.h"
#include "memdata.h"
#include "pg_env.h"
#include "platform/export/gridexport.h"
#include "platform/shell/shell.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/savedialog.h"
#include "platform/ui/sortgroupmodel.h"
#include "smalldisk.h"
#include "workbook.h"

namespace {

// Search date for search(): F-1's two declarations fall on it, F-2 comes later and F-0 is dated
// the day before, so a search lists F-2 and both F-1 rows but not F-0.
const QDate start(2026, 1, 10);

// Fixture for the declarations form. Each test gets fresh general and company databases with
// hand-made e-transport rows, a connection module pointed at the company database, and the form;
// tests drive its buttons and read its datasets and grids.
class DeclarationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The error dialog is installed on the application object only once per process, because
        // SetUp runs for every test while qApp stays the same.
        static bool installed = false;
        if (!installed) {
            vx::ui::installErrorDialog(*qApp);
            installed = true;
        }
        // freshDatabases builds a new pair for this test, so rows written below are never seen by
        // another test once TearDown resets dbs.
        dbs = std::make_unique<vx::test::Databases>(vx::test::freshDatabases("lists"));
        vx::test::writeSettings(dbs->general());
        const std::string& db = dbs->company();
        // Both tables are emptied first, so the lists the tests expect hold exactly the rows
        // inserted here.
        vx::test::sql(db, "delete from anaf_e_transp_actiuni");
        vx::test::sql(db, "delete from anaf_e_transp");
        // Only F-1 and F-0 get a doc row, so a search gives F-2 an empty partner.
        vx::test::sql(db, "insert into doc (data_doc, tip_doc, nr_doc, partener) values "
                          "('2026-01-10', 'FACT', 'F-1', 'ALFA SRL'), ('2026-01-09', 'FACT', 'F-0', 'ZETA SA')");
        // F-1 on the start date (two declarations), F-2 without its document, F-0 the day before.
        vx::test::sql(db, "insert into anaf_e_transp (data_doc, tip_doc, nr_doc, scv, nr_auto) values "
                          "('2026-01-10', 'FACT', 'F-1', 1, 'CJ01AAA'), ('2026-01-10', 'FACT', 'F-1', 2, 'CJ02BBB'), "
                          "('2026-01-20', 'FACT', 'F-2', 1, 'CJ03CCC'), ('2026-01-09', 'FACT', 'F-0', 1, 'CJ04DDD')");
        // F-2 gets four actions, two of them errors (one in capitals, one with a null uit), and
        // its last time has milliseconds; F-1 and F-0 get one notification each. The error rows
        // are what tells the summary level apart from the detailed tab.
        vx::test::sql(db, "insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, scv, cand, actiune, uit) values "
                          "('2026-01-20', 'FACT', 'F-2', 1, '2026-01-20 10:00:00', 'notificare', 'UIT2'), "
                          "('2026-01-20', 'FACT', 'F-2', 1, '2026-01-20 10:05:00', 'EROARE corectie', 'UIT2'), "
                          "('2026-01-20', 'FACT', 'F-2', 1, '2026-01-20 10:07:00', 'eroare notificare', null), "
                          "('2026-01-20', 'FACT', 'F-2', 1, '2026-01-20 10:10:00.123', 'corectie', 'UIT2'), "
                          "('2026-01-10', 'FACT', 'F-1', 1, '2026-01-10 09:00:00', 'notificare', 'UIT1'), "
                          "('2026-01-09', 'FACT', 'F-0', 1, '2026-01-09 09:00:00', 'notificare', 'UIT0')");
        // Tests read the shown messages through errors() and texts(), and set the reply to
        // questions with setAnswer().
        boxes = std::make_unique<vx::ui::MessageRecorder>();
        con = new TdmCon;
        // The connection's conQuv points at the local test server's port and the company database
        // before the form is created.
        con->conQuv->setServer("127.0.0.1");
        con->conQuv->setPort(vx::test::PgEnv::get().port);
        con->conQuv->setDatabase(QString::fromStdString(db));
        // The form is built only after the connection is set up.
        form = new TfAnafETransp;
        form->resize(1280, 800);
    }
    void TearDown() override
    {
        // The dialog hook is cleared first, because hooks set in tests capture that test's locals,
        // which no longer exist.
        vx::ui::SaveDialog::setTestAnswer({});
        // The form and connection are deleted in the reverse order of their creation.
        delete form;
        delete con;
        // The global dmCon is left null, so it does not keep pointing at the deleted module.
        dmCon = nullptr;
        boxes.reset();
        dbs.reset();
    }

    // Runs the first tab's search from the start date and asserts that no error box was recorded,
    // printing any messages. A failed ASSERT here returns only from search(), not from the calling
    // test.
    void search()
    {
        form->cxDateEditDataIncep->setValue(start);
        form->Button1->click();
        ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    }
    // "nr_doc/scv" of the rows of a declarations dataset, in order.
    static QStringList declarations(vx::data::Dataset* ds)
    {
        // Builds one string per record, such as "F-2/1", from display texts in the dataset's
        // current record order.
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->displayTextAt(r, ds->fieldByName("nr_doc").index()) + "/" +
                       ds->displayTextAt(r, ds->fieldByName("scv").index());
        return out;
    }
    // Collects the display texts of one field across all records. A null value, such as F-2's
    // partner, comes out as an empty string.
    static QStringList column(vx::data::Dataset* ds, const char* field)
    {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r) out << ds->displayTextAt(r, ds->fieldByName(field).index());
        return out;
    }
    // Finds a declaration's dataset row by comparing nr_doc and scv values, not display texts;
    // returns -1 when no row matches.
    int rowOf(const QString& nrDoc, int scv) const
    {
        vx::data::Dataset* ds = form->dsAnafETransp;
        for (int r = 0; r < ds->recordCount(); ++r)
            if (ds->valueAt(r, ds->fieldByName("nr_doc").index()).toString() == nrDoc &&
                ds->valueAt(r, ds->fieldByName("scv").index()).toInt() == scv)
                return r;
        return -1;
    }
    QStringList nestedActions(const QString& nrDoc, int scv) const
    {
        QTableView* v = form->cxGrid1->detailView(rowOf(nrDoc, scv));
        if (!v) return {"<none>"};
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, 0).data().toString();
        return out;
    }
    // Gives the key of the record under the first tab's cursor, as "nr_doc/scv".
    QString currentDeclaration() const
    {
        return form->dsAnafETransp->fieldByName("nr_doc").asString() + "/" +
               form->dsAnafETransp->fieldByName("scv").asString();
    }

    // The fixture owns dbs and boxes; form and con are raw pointers that TearDown deletes.
    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    TdmCon* con = nullptr;
    TfAnafETransp* form = nullptr;
};

// Checks the form right after construction, before any search: both start editors hold today minus
// 60 days, the save-path label is blank, and the title and tab captions are fixed.
TEST_F(DeclarationsTest, CreatedWithSixtyDaysBackOnBothTabsAndAnEmptyPath)
{
    const QDate expected = QDate::currentDate().addDays(-60);
    EXPECT_EQ(form->cxDateEditDataIncep->value().toDate(), expected);
    EXPECT_EQ(form->cxDateEditDataIncepTs2->value().toDate(), expected);
    EXPECT_TRUE(form->LabelPathSaveFile->text().isEmpty());
    EXPECT_EQ(form->windowTitle(), "fAnafETransp");
    EXPECT_EQ(form->cxPageControl1->tabText(0), "Notificari e-Transport");
    EXPECT_EQ(form->cxPageControl1->tabText(1), "Notificari e-Transport detaliat");
}

TEST_F(DeclarationsTest, SearchListsFromTheStartDateNewestFirstWithPartners)
{
    search();
    // Newest date first, so F-2 leads, followed by F-1's declarations in scv order; F-0 is dated
    // before the start and is left out.
    EXPECT_EQ(declarations(form->dsAnafETransp), QStringList({"F-2/1", "F-1/1", "F-1/2"}));
    // F-2 has no doc row, so its partner is empty; both F-1 rows carry the partner of document
    // F-1.
    EXPECT_EQ(column(form->dsAnafETransp, "partener"), QStringList({"", "ALFA SRL", "ALFA SRL"}));
    // The nested level holds every successful action, whatever the start date.
    EXPECT_EQ(column(form->dsAnafETranspActiuniTot, "actiune"),
              QStringList({"corectie", "notificare", "notificare", "notificare"}));
    // The second tab is searched on its own.
    EXPECT_FALSE(form->dsAnafETranspTs2->isActive());
}

TEST_F(DeclarationsTest, ErrorActionsOnlyOnTheDetailedTabOldestFirst)
{
    search();
    form->show();
    QTest::qWaitForWindowExposed(form);
    // Expanding all rows creates every nested view, so nestedActions can read them.
    form->ButtonExpandeaza->click();
    // The summary level shows F-2's correction before its notification, newest first, without its
    // two error actions.
    EXPECT_EQ(nestedActions("F-2", 1), QStringList({"corectie", "notificare"}));
    EXPECT_EQ(nestedActions("F-1", 1), QStringList({"notificare"}));
    EXPECT_EQ(nestedActions("F-1", 2), QStringList());

    // The second tab has its own start editor and search button, and it is searched independently
    // of the first.
    form->cxDateEditDataIncepTs2->setValue(start);
    form->ButtonCautaTs2->click();
    ASSERT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_EQ(declarations(form->dsAnafETranspTs2), QStringList({"F-2/1", "F-1/1", "F-1/2"}));
    // On the detailed tab all four F-2 actions appear, errors included, oldest first.
    EXPECT_EQ(column(form->dsAnafETranspActiuni, "actiune"),
              QStringList({"notificare", "EROARE corectie", "eroare notificare", "corectie"}));
    // The grid shows the last action's time with its milliseconds kept.
    const int cand = form->cxGrid3->columnIndex("cand");
    EXPECT_EQ(form->cxGrid3->model()->cellText(3, cand), "2026-01-20 10:10:00.123");
    // The lower grid follows the selected declaration.
    ASSERT_TRUE(form->dsAnafETranspTs2->locate({"nr_doc", "scv"}, {"F-1", 2}));
    // Locating F-1/2 on the second tab narrows the action dataset to that declaration, which has
    // none.
    EXPECT_EQ(form->dsAnafETranspActiuni->recordCount(), 0);
}

TEST_F(DeclarationsTest, ExpandCollapseAndExportNeedASearch)
{
    // The hook counts dialogs, so the test can show that none opened; its empty answer would act
    // as a cancel.
    int dialogs = 0;
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) {
        ++dialogs;
        return QString();
    });
    // Each of the three buttons must answer with the same ask-for-a-search error. The boxes are
    // cleared before each click, so every check sees only that button's message.
    for (QPushButton* b : {form->ButtonExpandeaza, form->ButtonRestrange, form->ButtonExportExcel}) {
        boxes->clear();
        b->click();
        EXPECT_EQ(boxes->errors(), QStringList({"Apasati butonul \"Cauta\"."})) << b->objectName().toStdString();
    }
    EXPECT_EQ(dialogs, 0);
    // A search that finds nothing is the same.
    form->cxDateEditDataIncep->setValue(QDate(2030, 1, 1));
    form->Button1->click();
    boxes->clear();
    form->ButtonExpandeaza->click();
    EXPECT_EQ(boxes->errors(), QStringList({"Apasati butonul \"Cauta\"."}));
}

TEST_F(DeclarationsTest, ExportWritesEachDeclarationWithItsActionsAndCollapses)
{
    QTemporaryDir dir;
    search();
    // One row is expanded beforehand, so the test can check that the export collapses it.
    form->cxGrid1->setExpanded(rowOf("F-1", 2), true);
    QString proposed;
    QString answer = dir.filePath("first.xlsx");
    // The hook records the proposed name and replies with whatever answer holds when the dialog
    // opens. Reassigning answer below therefore changes what later exports write.
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog& d) {
        proposed = d.fileName();
        return answer;
    });
    form->ButtonExportExcel->click();
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_EQ(boxes->texts(), QStringList({"Fisierul a fost exportat."}));
    // The proposed path is the documents folder plus a fixed file name.
    EXPECT_EQ(proposed, vx::exporter::documentsFolder() + "/Notificari_ETransport.xlsx");
    // After a successful export the label shows the chosen path with native separators.
    EXPECT_EQ(form->LabelPathSaveFile->text(), QDir::toNativeSeparators(answer));
    EXPECT_EQ(form->cxGrid1->expandedCount(), 0);

    // Reads the file back. Rows at level 0 are the header and the declarations; deeper rows are
    // the nested actions.
    const Sheet s = readWorkbook(answer);
    QStringList lines;
    for (const Sheet::Row& r : s.rows) {
        const QStringList t = r.texts();
        // Level-0 rows keep cells 0, 3 and 4 (partner, nr_doc, scv). Nested rows start one cell
        // in, so cells 1 and 2 give actiune and uit.
        lines << (r.level == 0 ? t.value(0) + "|" + t.value(3) + "|" + t.value(4) : t.mid(1, 2).join("|"));
    }
    // The sheet has one header row, then each declaration followed by a nested header and its
    // successful actions newest first. F-1/2 has no actions, so no nested header follows it.
    EXPECT_EQ(lines, QStringList({"partener|nr_doc|scv", "|F-2|1", "actiune|uit", "corectie|UIT2",
                                  "notificare|UIT2", "ALFA SRL|F-1|1", "actiune|uit", "notificare|UIT1",
                                  "ALFA SRL|F-1|2"}));

    // A second export names the second file; cancelling keeps it.
    boxes->clear();
    // A name typed without an extension gets .xlsx added, both on disk and in the label.
    answer = dir.filePath("second");
    form->ButtonExportExcel->click();
    EXPECT_EQ(form->LabelPathSaveFile->text(), QDir::toNativeSeparators(dir.filePath("second.xlsx")));
    EXPECT_TRUE(QFile::exists(dir.filePath("second.xlsx")));
    boxes->clear();
    // An empty answer acts as a cancel: no message appears and the label keeps the previous path.
    answer.clear();
    form->ButtonExportExcel->click();
    EXPECT_TRUE(boxes->texts().isEmpty());
    EXPECT_EQ(form->LabelPathSaveFile->text(), QDir::toNativeSeparators(dir.filePath("second.xlsx")));

    // The label opens the workbook through the desktop, in the hidden show mode.
    vx::shell::ShellRecorder shell;
    // The recorder collects the shell request, so its verb, target and show mode can be compared;
    // the label opens the file hidden.
    QTest::mouseClick(form->LabelPathSaveFile, Qt::LeftButton);
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].verb, "open");
    EXPECT_EQ(shell.calls()[0].target, QDir::toNativeSeparators(dir.filePath("second.xlsx")));
    EXPECT_EQ(shell.calls()[0].showCommand, vx::shell::ShowHidden);
}

// An export onto a full disk, over a workbook the user agreed to replace:
// the error names the cause, the earlier workbook stays whole, no partial
// file is left and the label keeps its text.
TEST_F(DeclarationsTest, AnExportOntoAFullDiskKeepsTheEarlierWorkbook)
{
    // An 8 KiB tmpfs already holds a short earlier file under the target name, and the workbook
    // does not fit in what is left.
    SmallDisk disk(8, SmallDisk::Access::Writable, "Notificari.xlsx", "earlier workbook");
    // Mounting needs privileges. Without them the test is skipped rather than failed.
    if (!disk.isValid()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    search();
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) { return disk.filePath("Notificari.xlsx"); });
    boxes->clear();
    // Replies yes to the question about replacing the existing file, which comes first among the
    // texts.
    boxes->setAnswer(true);
    form->ButtonExportExcel->click();
    EXPECT_EQ(boxes->texts().value(0), "Fisierul \"" + QDir::toNativeSeparators(disk.filePath("Notificari.xlsx")) +
                                           "\" exista deja. Doriti sa il inlocuiti?");
    EXPECT_EQ(boxes->errors(), QStringList({"Nu se poate scrie fisierul " + disk.filePath("Notificari.xlsx") +
                                            ": nu mai este spatiu pe disc (No space left on device)"}));
    // Only the earlier file is present, so no temporary or partial file was left beside it, and
    // its bytes are unchanged.
    EXPECT_EQ(disk.entries(), QStringList({"Notificari.xlsx"}));
    QFile f(disk.filePath("Notificari.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier workbook");
    // The label stays empty because no export succeeded in this test.
    EXPECT_EQ(form->LabelPathSaveFile->text(), "");
}

// The workbook takes the name typed in the dialog; ".xlsx" is added only when
// the name does not already end so.
TEST_F(DeclarationsTest, ExportKeepsTheNameTypedInTheDialog)
{
    QTemporaryDir dir;
    search();
    // A dotted suffix other than .xlsx still gets .xlsx added, and an upper-case .XLSX counts as
    // the extension and is kept as typed.
    const std::pair<QString, QString> cases[] = {
        {"declaratii 28.10.2024", "declaratii 28.10.2024.xlsx"},
        {"raport.v2", "raport.v2.xlsx"},
        {"Notificari.XLSX", "Notificari.XLSX"},
    };
    QStringList expected;
    for (const auto& [typed, written] : cases) {
        SCOPED_TRACE(typed.toStdString());
        // typed is captured by reference, so on each pass the dialog replies with the current
        // case's name.
        vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) { return dir.filePath(typed); });
        boxes->clear();
        form->ButtonExportExcel->click();
        EXPECT_EQ(boxes->texts(), QStringList({"Fisierul a fost exportat."}));
        EXPECT_EQ(form->LabelPathSaveFile->text(), QDir::toNativeSeparators(dir.filePath(written)));
        expected << written;
    }
    // Both lists are sorted, so the check does not depend on listing order. The folder must hold
    // exactly the three written files.
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    expected.sort();
    EXPECT_EQ(files, expected);
}

// The export leaves every declaration collapsed, and the groups the user made
// as they were: grouped by the same column, open and closed as before.
TEST_F(DeclarationsTest, ExportCollapsesTheDeclarationsAndKeepsTheUsersGroups)
{
    QTemporaryDir dir;
    search();
    vx::ui::DataGrid* grid = form->cxGrid1;
    // Grouping by partner yields one group for the empty partner and one for F-1's partner.
    grid->addGroupColumn("partener");
    vx::ui::SortGroupModel* order = grid->rowOrder();
    // Records each group's value and its open or closed state, in group order, so the two can be
    // compared before and after the export.
    auto groupStates = [&] {
        QStringList out;
        for (int g = 0; g < order->groupCount(); ++g)
            out << order->groupValue(g) + (order->isGroupExpanded(g) ? " open" : " closed");
        return out;
    };
    // Only the group of F-1's partner is opened and the other is closed, so resetting every group
    // to one state would show up as a difference.
    for (int g = 0; g < order->groupCount(); ++g) order->setGroupExpanded(g, order->groupValue(g) == "ALFA SRL");
    // F-1/1 is expanded inside the open group, so the export has a row to collapse.
    grid->setExpanded(rowOf("F-1", 1), true);
    const QStringList before = groupStates();
    // Stops early if the grouping set up above did not take effect.
    ASSERT_TRUE(before.contains("ALFA SRL open")) << before.join(", ").toStdString();

    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) { return dir.filePath("grupat.xlsx"); });
    form->ButtonExportExcel->click();
    EXPECT_EQ(boxes->texts(), QStringList({"Fisierul a fost exportat."}));
    EXPECT_EQ(grid->expandedCount(), 0);
    EXPECT_EQ(grid->groupFields(), QStringList({"partener"}));
    EXPECT_EQ(groupStates(), before);
}

TEST_F(DeclarationsTest, ShowingADeclarationSearchesWithTheDateInTheEditor)
{
    form->cxDateEditDataIncep->setValue(start);
    // No search has run yet. Showing a declaration searches with the editor's date, shows the
    // form, moves the cursor to the match and returns true.
    EXPECT_TRUE(form->ShowDeclaration(QDate(2026, 1, 10), "FACT", "F-1", 2));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(currentDeclaration(), "F-1/2");
    // Older than the start date: not listed, the list stays where it was.
    EXPECT_FALSE(form->ShowDeclaration(QDate(2026, 1, 9), "FACT", "F-0", 1));
    EXPECT_EQ(currentDeclaration(), "F-1/2");
    // Exact match on every key field.
    EXPECT_FALSE(form->ShowDeclaration(QDate(2026, 1, 10), "FACT", "F-1", 3));

    // A new date in the editor changes nothing until the next search.
    form->cxDateEditDataIncep->setValue(QDate(2026, 1, 1));
    // Still three rows: changing the editor alone does not read the list again.
    EXPECT_EQ(form->dsAnafETransp->recordCount(), 3);
    // Showing a declaration searches again with the new, earlier date, so F-0 is now listed (four
    // rows) and selected.
    EXPECT_TRUE(form->ShowDeclaration(QDate(2026, 1, 9), "FACT", "F-0", 1));
    EXPECT_EQ(currentDeclaration(), "F-0/1");
    EXPECT_EQ(form->dsAnafETransp->recordCount(), 4);
}

// Saves two PNGs into VX_SHOT_DIR: the first tab with every row expanded, and the second tab after
// its own search.
TEST_F(DeclarationsTest, Screenshots)
{
    search();
    form->show();
    QTest::qWaitForWindowExposed(form);
    form->ButtonExpandeaza->click();
    // Pending events are processed so the expanded layout is in place before grab().
    QCoreApplication::processEvents();
    // mkpath creates the screenshot folder when it is missing.
    QDir().mkpath(VX_SHOT_DIR);
    EXPECT_TRUE(form->grab().save(QString(VX_SHOT_DIR) + "/declarations-expanded.png"));
    form->cxDateEditDataIncepTs2->setValue(start);
    form->ButtonCautaTs2->click();
    form->cxPageControl1->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QString(VX_SHOT_DIR) + "/declarations-detailed.png"));
}

}  // namespace

// For each tab, a null start date stops the search with an error and leaves that tab's dataset
// inactive.
TEST_F(DeclarationsTest, AnEmptyStartDateRefusesTheSearchOfEitherTab)
{
    // Holds one tab's start editor, search button and dataset, so both tabs run the same checks.
    struct Case {
        vx::ui::NullableDateEdit* editor;
        QPushButton* button;
        vx::data::Dataset* list;
    };
    const Case cases[] = {{form->cxDateEditDataIncep, form->Button1, form->dsAnafETransp},
                          {form->cxDateEditDataIncepTs2, form->ButtonCautaTs2, form->dsAnafETranspTs2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        boxes->clear();
        c.editor->setNull();
        c.button->click();
        EXPECT_EQ(boxes->errors(), QStringList({"Completati data de inceput a cautarii."}));
        EXPECT_FALSE(c.list->isActive());
    }
}

// The nested view's style sheet must be the header sheet of one named style followed by the full
// sheet of another, so titles and body come from different styles.
TEST_F(DeclarationsTest, NestedViewTitlesAreDrawnInTheTitleStyle)
{
    search();
    form->show();
    QTest::qWaitForWindowExposed(form);
    form->ButtonExpandeaza->click();
    QTableView* v = form->cxGrid1->detailView(rowOf("F-2", 1));
    ASSERT_NE(v, nullptr);
    const vx::ui::GridStyle* titles = vx::ui::findGridStyle("DevExpress");
    const vx::ui::GridStyle* body = vx::ui::findGridStyle("Maple");
    EXPECT_EQ(v->styleSheet(), titles->headerStyleSheet() + body->styleSheet());
}
