// Grids written to workbooks and read back with openpyxl.
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "child.h"
#include "memdata.h"
#include "pg_env.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/export/gridexport.h"
#include "platform/export/xlsxexport.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/detaillevel.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/savedialog.h"
#include "smalldisk.h"
#include "workbook.h"

using vx::exporter::exportGridToXlsx;

namespace {

// Each test gets a fresh temporary folder, the Orders in-memory data and one grid over it. The
// grid has six visible columns and a hidden one, and a detail level that joins the lines table to
// an order by matching the order's "id" to the line's "order_id".
class XlsxTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Every path a test writes comes from this folder, so a test stops here when the folder
        // could not be made.
        ASSERT_TRUE(dir.isValid());
        grid.setDataset(data.orders.get());
        grid.addColumn("name", "Name");
        grid.addColumn("id", "Id");
        grid.addColumn("amount", "Amount");
        grid.addColumn("day", "Day");
        // The display format uses "nn" for minutes and "z" for the fraction; the first test
        // expects it written in Excel's form, "hh:mm:ss.000".
        grid.addColumn("at", "At").setDisplayFormat("yyyy-mm-dd hh:nn:ss.z");
        grid.addColumn("ok", "Ok");
        // A hidden column is left out of the workbook: the title row in the first test ends at
        // "Ok" and has no "Secret".
        grid.addColumn("secret", "Secret").setVisible(false);
        // The two key lists are matched in order, master field to detail field; the tests expect
        // bolts and screws under alpha, nuts under gamma, and nothing under beta.
        vx::ui::DetailLevel* lvl = grid.setDetailLevel(data.lines.get(), {"id"}, {"order_id"});
        lvl->addColumn("line", "Line");
        lvl->addColumn("qty", "Qty");
    }
    // The test answer is cleared after each test because several tests set a lambda that captures
    // their own locals, which would dangle in the next test.
    void TearDown() override { vx::ui::SaveDialog::setTestAnswer({}); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Orders data;
    vx::ui::DataGrid grid;
};

TEST_F(XlsxTest, VisibleColumnsAndShownRowsWithTheirOwnTypes)
{
    grid.setFilterText(grid.columnIndex("name"), "A");  // alpha, beta, gamma all contain "a"
    grid.setFilterText(grid.columnIndex("id"), "1");    // then only alpha... and nothing else
    // The last argument is false, so detail rows are not written; the call returns the path it
    // wrote, here the name as given, since it already ends in ".xlsx".
    const QString written = exportGridToXlsx(grid, path("orders.xlsx"), false);
    EXPECT_EQ(written, path("orders.xlsx"));
    const Sheet s = readWorkbook(written);
    // The title row plus the one order left after both filters.
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].texts(), QStringList({"Name", "Id", "Amount", "Day", "At", "Ok"}));
    const auto& c = s.rows[1].cells;
    ASSERT_EQ(c.size(), 6u);
    // readWorkbook reports each cell's type as openpyxl's Python type name, so each check joins
    // type and text: "stralpha" is a text cell holding "alpha".
    EXPECT_EQ(c[0].type + c[0].text, "stralpha");
    EXPECT_EQ(c[1].type + c[1].text, "int1");
    EXPECT_EQ(c[2].type + c[2].text, "float1234.5");
    // No display format is set on this column in SetUp, yet the number is written with this
    // format.
    EXPECT_EQ(c[2].format, "#,##0.00");
    // A date-only value is written as a datetime at midnight, not as text.
    EXPECT_EQ(c[3].type + c[3].text, "datetime2026-03-01 00:00:00.000");
    EXPECT_EQ(c[4].type + c[4].text, "datetime2026-03-01 08:30:15.250");
    EXPECT_EQ(c[4].format, "yyyy-mm-dd hh:mm:ss.000");
    EXPECT_EQ(c[5].type + c[5].text, "boolTrue");
}

TEST_F(XlsxTest, NullsAreEmptyCellsAndRowsKeepTheGridsOrder)
{
    // With no filter, the sheet has the title row and all three orders.
    const Sheet s = readWorkbook(exportGridToXlsx(grid, path("all.xlsx"), false));
    ASSERT_EQ(s.rows.size(), 4u);
    QStringList names;
    // Index 1 skips the title row.
    for (size_t i = 1; i < s.rows.size(); ++i) names << s.rows[i].cells[0].text;
    EXPECT_EQ(names, QStringList({"alpha", "beta", "gamma"}));
    // gamma: no day, no time
    EXPECT_EQ(s.rows[3].cells[3].type, "NoneType");
    EXPECT_EQ(s.rows[3].cells[4].type, "NoneType");
    // The text of a negative number cell is its value, with no thousands separator or format
    // applied.
    EXPECT_EQ(s.rows[2].cells[2].text, "-2.25");
}

TEST_F(XlsxTest, DetailRowsFollowTheirMasterRowOnlyWhenExpanded)
{
    // For each case, the expand flag, the expected texts of each written row and the outline level
    // of each row.
    struct Case {
        bool expand;
        std::vector<QStringList> rows;
        std::vector<int> levels;
    };
    // Collapsed, only the title and the master rows are written, all at level 0. Expanded, each
    // master with lines is followed at level 1 by a detail title row and its lines, each starting
    // with an empty first cell. Beta has no lines, so it has no detail title.
    const std::vector<Case> cases = {
        {false, {{"Name"}, {"alpha"}, {"beta"}, {"gamma"}}, {0, 0, 0, 0}},
        {true,
         {{"Name"}, {"alpha"}, {"", "Line", "Qty"}, {"", "bolts", "10"}, {"", "screws", "5"}, {"beta"}, {"gamma"},
          {"", "Line", "Qty"}, {"", "nuts", "7"}},
         {0, 0, 1, 1, 1, 0, 0, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expand);
        // The flag is passed as the export's third argument; each case writes its own file.
        const Sheet s = readWorkbook(exportGridToXlsx(grid, path(k.expand ? "x.xlsx" : "y.xlsx"), k.expand));
        ASSERT_EQ(s.rows.size(), k.rows.size());
        for (size_t i = 0; i < s.rows.size(); ++i) {
            QStringList t = s.rows[i].texts();
            // A master row is cut to its first cell so the check needs only the name; detail rows
            // are compared whole.
            if (s.rows[i].level == 0) t = t.mid(0, 1);  // master rows: their first column
            EXPECT_EQ(t, k.rows[i]) << "row " << i;
            EXPECT_EQ(s.rows[i].level, k.levels[i]) << "row " << i;
        }
    }
}

TEST_F(XlsxTest, RowsComeInTheOrderShownGroupedWithTheirFootersAndDetails)
{
    // The amount column gets a sum in each group's footer, and rows are grouped by "ok" and sorted
    // by name descending.
    grid.setGroupSum("amount");
    grid.addGroupColumn("ok");
    grid.sortBy("name", Qt::DescendingOrder);
    grid.collapseAllGroups();  // collapsed groups are written all the same
    // Groups come False before True. Each group has a header with its row count at level 0, its
    // rows at level 1, their details at level 2 and a footer at level 1. Within True, the
    // descending sort puts gamma before alpha.
    const Sheet s = readWorkbook(exportGridToXlsx(grid, path("grouped.xlsx"), true));
    struct Expected {
        QStringList texts;
        int level;
    };
    // The footer puts its label in the first column and the group's sum under Amount; the columns
    // in between stay empty.
    const std::vector<Expected> rows = {
        {{"Name", "Id", "Amount", "Day", "At", "Ok"}, 0},
        {{"Ok: False (1)"}, 0},
        {{"beta", "2", "-2.25", "2026-03-02 00:00:00.000", "", "False"}, 1},
        {{"Total Ok: False", "", "-2.25"}, 1},
        {{"Ok: True (2)"}, 0},
        {{"gamma", "3", "0", "", "", "True"}, 1},
        {{"", "Line", "Qty"}, 2},
        {{"", "nuts", "7"}, 2},
        {{"alpha", "1", "1234.5", "2026-03-01 00:00:00.000", "2026-03-01 08:30:15.250", "True"}, 1},
        {{"", "Line", "Qty"}, 2},
        {{"", "bolts", "10"}, 2},
        {{"", "screws", "5"}, 2},
        {{"Total Ok: True", "", "1234.5"}, 1},
    };
    ASSERT_EQ(s.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(s.rows[i].texts(), rows[i].texts) << "row " << i;
        EXPECT_EQ(s.rows[i].level, rows[i].level) << "row " << i;
    }
    // Values keep their types; the footers' sums are numbers in the column's format.
    EXPECT_EQ(s.rows[2].cells[1].type, "int");
    EXPECT_EQ(s.rows[2].cells[3].type, "datetime");
    EXPECT_EQ(s.rows[2].cells[5].type, "bool");
    // Row 12 is the True footer: 1234.5 + 0 is written as a float with Amount's number format.
    EXPECT_EQ(s.rows[12].cells[2].type + s.rows[12].cells[2].format, "float#,##0.00");
}

// Texts are written from the server's bytes while a row holds them and from
// the values otherwise; both must give the text the grid shows.
TEST(XlsxTexts, RowsReadFromTheServerAndEditedRowsWriteTheTextShown)
{
    QTemporaryDir dir;
    const vx::test::Databases dbs = vx::test::freshDatabases("xlsx");
    vx::data::Connection con;
    con.setServer("127.0.0.1");
    con.setPort(vx::test::PgEnv::get().port);
    con.setDatabase(QString::fromStdString(dbs.company()));
    con.setUsername("quv");
    con.setPassword("quv");
    // "code" is char(5), which PostgreSQL pads with blanks; the first row still expects "ab"
    // without them.
    vx::test::sql(dbs.company(),
                  "create table t (id int primary key, code char(5), name text, empty text, none text,"
                  " long text)");
    // Row 1 holds a character outside the Basic Multilingual Plane, an empty text, a null and a
    // text of 40000 characters; row 2 has plain values and is edited below.
    vx::test::sql(dbs.company(),
                  "insert into t values (1, 'ab', 'Șură 𝄞', '', null, repeat('x', 40000)),"
                  " (2, 'cd', 'doi', 'e', 'n', 'scurt')");
    // The rows are ordered by id, so last() reaches row 2.
    std::unique_ptr<vx::data::Dataset> ds(vx::data::query(nullptr, "ds", &con, "select * from t order by id"));
    // The dataset is given the table and the key it edits by.
    ds->setUpdateTable("t", {"id"});
    ds->open();
    vx::ui::DataGrid grid;
    grid.setDataset(ds.get());
    for (const char* f : {"code", "name", "empty", "none", "long"}) grid.addColumn(f, f);
    // Row 2 is put in edit mode and changed but never posted, so the export must read it from the
    // edit buffer while row 1 is still read from the server's data.
    ds->last();
    ds->edit();
    ds->fieldByName("name").setValue(QString("schimbat ț"));
    // "none" held 'n' on the server; the edit buffer now holds a null.
    ds->fieldByName("none").setValue(QVariant());

    const Sheet s = readWorkbook(exportGridToXlsx(grid, dir.filePath("t.xlsx"), false));
    ASSERT_EQ(s.rows.size(), 3u);
    const auto& held = s.rows[1].cells;  // as the server sent it
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(held[0].type + held[0].text, "strab");
    EXPECT_EQ(held[1].text, QString("Șură 𝄞"));
    EXPECT_EQ(held[2].type, "NoneType");  // an empty text is an empty cell, as null is
    EXPECT_EQ(held[3].type, "NoneType");
    // 32767 characters is the most an Excel cell holds, so the 40000-character text is cut to that
    // length.
    EXPECT_EQ(held[4].text, QString(32767, QLatin1Char('x')));  // one cell's limit
    const auto& edited = s.rows[2].cells;                       // the edit buffer, not yet posted
    EXPECT_EQ(edited[0].text, "cd");
    EXPECT_EQ(edited[1].text, QString("schimbat ț"));
    EXPECT_EQ(edited[2].text, "e");
    EXPECT_EQ(edited[3].type, "NoneType");
    EXPECT_EQ(edited[4].text, "scurt");
}

// A worksheet holds 1,048,576 rows, the title row included: a grid that needs
// more is refused before anything is written, and a file already there stays.
TEST(XlsxLimits, MoreRowsThanAWorksheetHoldsAreRefusedAndNothingIsWritten)
{
    QTemporaryDir dir;
    vx::data::Connection con;
    con.setServer("127.0.0.1");
    con.setPort(vx::test::PgEnv::get().port);
    con.setDatabase("postgres");
    con.setUsername("quv");
    con.setPassword("quv");
    // The target already holds text that must still be there after the refused export.
    const QString target = dir.filePath("mare.xlsx");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("fisierul de dinainte");
    }
    // With the title row, 1048575 data rows make 1048576 rows, which fits. 1048576 data rows make
    // 1048577, one too many, and that count appears in the error message.
    for (const auto& [rows, fits] : {std::pair{1048575, true}, std::pair{1048576, false}}) {
        SCOPED_TRACE(rows);
        std::unique_ptr<vx::data::Dataset> ds(
            vx::data::query(nullptr, "ds", &con, QString("select n from generate_series(1, %1) n").arg(rows)));
        ds->open();
        vx::ui::DataGrid grid;
        grid.setDataset(ds.get());
        grid.addColumn("n", "N");
        if (fits) {
            // The case that fits writes to another file, so the target keeps its earlier text for
            // the refused case.
            const QString other = dir.filePath("incape.xlsx");
            EXPECT_EQ(exportGridToXlsx(grid, other, false), other);
            EXPECT_TRUE(QFile::exists(other));
            continue;
        }
        try {
            exportGridToXlsx(grid, target, false);
            // Reached only when the export returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(),
                      "Grila are 1048577 randuri, mai multe decat incap intr-o foaie Excel (1048576); "
                      "fisierul nu a fost scris.");
        }
        // The refusal comes before anything is written, so the earlier content is unchanged.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "fisierul de dinainte");
    }
}

TEST(XlsxNames, TheWorkbookIsWrittenWithTheXlsxExtension)
{
    // The name as typed; ".xlsx" only when it does not already end so.
    const std::vector<std::pair<QString, QString>> cases = {
        {"/t/a.xlsx", "/t/a.xlsx"},
        {"/t/a.txt", "/t/a.txt.xlsx"},
        {"/t/a", "/t/a.xlsx"},
        {"/t/a.b.c", "/t/a.b.c.xlsx"},
        {"/t/d.x/name", "/t/d.x/name.xlsx"},
        {"/t/A.XLSX", "/t/A.XLSX"},
        {"/t/.hidden", "/t/.hidden.xlsx"},
        {"/t/declaratii 28.10.2024", "/t/declaratii 28.10.2024.xlsx"},
        {"/t/raport.v2", "/t/raport.v2.xlsx"},
        {"/t/raport.xlsx.bak", "/t/raport.xlsx.bak.xlsx"},
    };
    // The cases show the rule: the ending ".xlsx" is matched without regard to case. Any other
    // extension, a leading dot, or a dot in a folder name does not count as one, and ".xlsx" is
    // appended after it.
    for (const auto& [chosen, written] : cases) EXPECT_EQ(vx::exporter::xlsxFileName(chosen), written) << chosen.toStdString();
}

TEST(XlsxNames, DisplayFormatsBecomeExcelFormats)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"dd.mm.yyyy", "dd.mm.yyyy"},
        {"dd.mm.yyyy hh:nn", "dd.mm.yyyy hh:mm"},
        {"yyyy-mm-dd hh:nn:ss.z", "yyyy-mm-dd hh:mm:ss.000"},
        {"yyyy-mm-dd hh:nn:ss.zzz", "yyyy-mm-dd hh:mm:ss.000"},
        {"#,##0.00", "#,##0.00"},
        {"0 'buc'", "0 \"buc\""},
    };
    // "nn" becomes "mm", a fraction of one or three "z" becomes "000", and a literal in single
    // quotes is put in double quotes; other formats pass unchanged.
    for (const auto& [in, out] : cases) EXPECT_EQ(vx::exporter::excelFormat(in), out) << in.toStdString();
}

TEST_F(XlsxTest, AFileThatCannotBeWrittenRaisesAndLeavesTheLabel)
{
    int asked = 0;
    // The dialog answers with a path inside a folder that does not exist, so writing the workbook
    // fails.
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) {
        ++asked;
        return path("no/such/folder/out.xlsx");
    });
    QLabel label("earlier.xlsx");
    vx::ui::SaveDialog dlg;
    // The no-rows message is "none" because the orders table has rows and that message is not
    // raised here.
    vx::exporter::GridExportJob job{&grid, data.orders.get(), "none", dir.path(), "out.xlsx", true, &dlg, &label};
    try {
        vx::exporter::runGridExport(job);
        FAIL() << "no error";
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Nu se poate scrie fisierul")) << e.message().toStdString();
    }
    // The dialog is shown once; the failure is raised, not answered by asking again.
    EXPECT_EQ(asked, 1);
    // The label keeps its earlier name when nothing was written.
    EXPECT_EQ(label.text(), "earlier.xlsx");
}

// Runs an export in a child process after `before`, so that a limit or another
// user applies to it alone: as errorInChild, "" when it wrote.
QString exportInChild(const vx::ui::DataGrid& grid, const QString& target, const std::function<void()>& before)
{
    // The child process makes the effects of `before`, such as a file-size limit or a change of
    // user, end with that process.
    return vx::test::errorInChild([&] {
        before();
        exportGridToXlsx(grid, target, false);
    });
}

// A workbook that cannot be written whole (a full disk, a read-only one, the
// file-size limit, a folder the user may not write) leaves the workbook of that
// name as it was and no part of the new one, and says the cause the system gave.
TEST_F(XlsxTest, AFailedExportKeepsTheEarlierWorkbookAndSaysWhy)
{
    // Each case has a name, a way to make a small disk (or null to use the temporary folder), a
    // step run in the child before the export, and the cause expected at the end of the message.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SmallDisk>()> disk;  // null: a folder of the normal disk
        std::function<void()> inChild;
        QString cause;
    };
    const std::vector<Case> cases = {
        {"full disk", [] { return std::make_unique<SmallDisk>(8, SmallDisk::Access::Writable, "out.xlsx", "earlier"); },
         [] {}, "nu mai este spatiu pe disc (No space left on device)"},
        {"read-only disk",
         [] { return std::make_unique<SmallDisk>(64, SmallDisk::Access::ReadOnly, "out.xlsx", "earlier"); }, [] {},
         "discul poate fi doar citit (Read-only file system)"},
        {"file-size limit", nullptr,
         [] { vx::test::limitFileSize(4096); },
         "fisierul depaseste marimea permisa (File too large)"},
        {"no right to the folder", nullptr,
         [this] {
             // another user: the folder is root's alone
             if (!vx::test::becomeAnotherUser())
                 QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
         },
         "acces interzis (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SmallDisk> disk = c.disk ? c.disk() : nullptr;
        // When the disk cannot be mounted, the case is reported as skipped and the loop goes on.
        if (disk && !disk->isValid()) {
            std::cout << "[ skipped  ] " << c.name << ": a tmpfs cannot be mounted here\n";
            continue;
        }
        const QString folder = disk ? disk->path() : dir.path();
        const QString target = folder + "/out.xlsx";
        // A SmallDisk receives its earlier "out.xlsx" from its constructor; the normal folder gets
        // it here.
        if (!disk) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        // The message is the fixed prefix, the target, ": " and the cause, which ends with the
        // system's own error text in parentheses.
        EXPECT_EQ(exportInChild(grid, target, c.inChild), "Nu se poate scrie fisierul " + target + ": " + c.cause);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "earlier");
        // Hidden files are listed too, so a temporary file left beside the workbook would fail
        // this check.
        QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(files, QStringList({"out.xlsx"}));
        // Permission changes made in the child stay on the folder, so owner write access is given
        // back before the next case and before the folder is removed.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // With room, the workbook replaces the earlier file whole, and nothing else stays.
    SmallDisk roomy(256, SmallDisk::Access::Writable, "out.xlsx", "earlier");
    // When the roomy disk cannot be mounted, the remaining checks are skipped without a failure.
    if (!roomy.isValid()) return;
    EXPECT_EQ(exportInChild(grid, roomy.filePath("out.xlsx"), [] {}), "");
    EXPECT_EQ(roomy.entries(), QStringList({"out.xlsx"}));
    // Four rows: the title and the three orders, so the new workbook replaced "earlier" whole.
    EXPECT_EQ(readWorkbook(roomy.filePath("out.xlsx")).rows.size(), 4u);
}

TEST_F(XlsxTest, ExportStepsProposeAskAndNameTheFileWritten)
{
    struct Case {
        QString folder;
        QString answer;         // "" cancels
        QString expectedLabel;  // after the export
    };
    // An empty answer cancels and leaves the label "before". "chosen.txt" is written as
    // "chosen.txt.xlsx". A folder given with a trailing slash still gives a single slash, and an
    // empty folder proposes "/Notif.xlsx".
    const std::vector<Case> cases = {
        {dir.path(), "", "before"},
        {dir.path(), path("chosen.txt"), path("chosen.txt.xlsx")},
        {dir.path() + "/", path("second"), path("second.xlsx")},
        {"", path("third.xlsx"), path("third.xlsx")},
    };
    QLabel label("before");
    vx::ui::SaveDialog dlg;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer.toStdString());
        QString proposed, filter;
        // The lambda records what the dialog proposes and its filter, then answers with the case's
        // path.
        vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog& d) {
            proposed = d.fileName();
            filter = d.filter();
            return k.answer;
        });
        vx::exporter::GridExportJob job{&grid, data.orders.get(), "none", k.folder, "Notif.xlsx", true, &dlg, &label};
        const QString written = vx::exporter::runGridExport(job);
        // The proposed name is the folder and the job's file name joined by exactly one slash.
        EXPECT_EQ(proposed, k.folder.isEmpty() ? QString("/Notif.xlsx") : dir.path() + "/Notif.xlsx");
        EXPECT_EQ(filter, "*.xlsx");
        // The label shows the written path with the platform's separators; on cancel it keeps its
        // last text.
        EXPECT_EQ(label.text(), QDir::toNativeSeparators(k.expectedLabel));
        EXPECT_EQ(written.isEmpty(), k.answer.isEmpty());
        if (!written.isEmpty()) EXPECT_TRUE(QFile::exists(written));
    }
    // Only the name with ".xlsx" added was written, never the name as typed.
    EXPECT_FALSE(QFile::exists(path("chosen.txt")));
}

TEST_F(XlsxTest, ReplacingAnExistingWorkbookIsAskedForTheNameWritten)
{
    struct Case {
        const char* answer;   // typed in the dialog, inside the folder
        bool exists;          // the workbook that would be written is there
        bool agree;           // the answer to the question, if asked
        bool written;
    };
    const Case cases[] = {
        {"Notif", true, false, false},       // ".xlsx" added: still asked
        {"Notif.txt", true, true, true},     // ".xlsx" added after the name's own dot
        {"Notif.xlsx", true, false, false},  // the name as written
        {"Nou", false, false, true},         // nothing to replace: no question
    };
    vx::ui::SaveDialog dlg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The target follows the same rule as xlsxFileName, so the question and the check concern
        // the file that would really be written.
        const QString target = path(QString(c.answer).endsWith(".xlsx") ? c.answer : c.answer + QString(".xlsx"));
        // A file left by an earlier case, such as the workbook written for "Nou", is removed
        // first.
        QFile::remove(target);
        if (c.exists) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) { return path(c.answer); });
        // The recorder answers the replace question with `agree` and keeps the text of every box
        // shown.
        vx::ui::MessageRecorder recorder(c.agree);
        QLabel label("before");
        vx::exporter::GridExportJob job{&grid, data.orders.get(), "none", dir.path(), "Notif.xlsx", true, &dlg, &label};
        const QString written = vx::exporter::runGridExport(job);

        // The question names the file with ".xlsx" added, in native separators; when no such file
        // exists, no question is asked.
        const QStringList expectedQuestions =
            c.exists ? QStringList{"Fisierul \"" + QDir::toNativeSeparators(target) +
                                   "\" exista deja. Doriti sa il inlocuiti?"}
                     : QStringList{};
        EXPECT_EQ(recorder.texts(), expectedQuestions);
        EXPECT_EQ(written, c.written ? target : QString());
        EXPECT_EQ(label.text(), c.written ? QDir::toNativeSeparators(target) : QString("before"));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The earlier content stays exactly when the export did not write.
        EXPECT_EQ(f.readAll() == "earlier", !c.written);
    }
}

TEST_F(XlsxTest, NoRowsRaisesTheFormsMessageWithoutADialog)
{
    int asked = 0;
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog&) {
        ++asked;
        return QString();
    });
    // "never" is a table that is never opened, and "empty" is opened with no rows; both count as
    // having no rows.
    vx::data::MemTable never("never");
    never.addField("id", vx::data::FieldType::Integer);
    vx::data::MemTable empty("empty");
    empty.addField("id", vx::data::FieldType::Integer);
    empty.open();
    QLabel label;
    vx::ui::SaveDialog dlg;
    for (vx::data::Dataset* ds : {static_cast<vx::data::Dataset*>(&never), static_cast<vx::data::Dataset*>(&empty)}) {
        // The job's no-rows message is raised as given, before the dialog is shown.
        vx::exporter::GridExportJob job{&grid, ds, "Nu aveti inregistrari.", dir.path(), "x.xlsx", false, &dlg, &label};
        try {
            vx::exporter::runGridExport(job);
            ADD_FAILURE() << "no error";
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(), "Nu aveti inregistrari.");
        }
    }
    // The dialog was never asked, and the label was not touched.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(label.text().isEmpty());
}

}  // namespace
