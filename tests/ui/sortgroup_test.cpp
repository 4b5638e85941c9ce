// Sorting by column titles and grouping by titles dropped on the grouping
// box: orders by value type and Romanian collation, stability, the current
// row, the filter together with the order, group rows and their footers,
// the navigator and editing in an arranged grid.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/groupingbox.h"
#include "platform/ui/sortkeys.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::DatasetState;
using vx::data::MemTable;

namespace {

class SortGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        const QVariantList rows[] = {
            {"Țurcan", 30, 10.0, QDate(1990, 1, 2), true, "B"},
            {"Stan", 41, -5.0, QDate(1980, 5, 6), false, "A"},
            {"Șerban", 30, QVariant(), QDate(2001, 12, 31), true, "B"},
            {"Tudor", 25, 2.5, QVariant(), QVariant(), "A"},
            {"Ana", 41, 100.0, QDate(1991, 3, 4), false, "B"},
            {"Zamfir", QVariant(), 7.0, QDate(1985, 7, 8), true, "A"},
        };
        for (const QVariantList& r : rows) addRow(*t, r);
        t->first();
        grid.setDataset(t.get());
        grid.addColumn("name", "Nume");
        grid.addColumn("age", "Varsta");
        grid.addColumn("amount", "Suma");
        grid.addColumn("born", "Nascut");
        grid.addColumn("active", "Activ");
        grid.addColumn("grp", "Grupa");
        grid.resize(700, 400);
        grid.show();
        QCoreApplication::processEvents();
        check = std::make_unique<ModelCheck>(grid.rowOrder());
    }
    QTableView* view() { return grid.view(); }
    QAbstractItemModel* shown() { return view()->model(); }
    // The first column of every shown row.
    QStringList shownTexts()
    {
        QStringList out;
        for (int r = 0; r < shown()->rowCount(); ++r) out << shown()->index(r, 0).data().toString().trimmed();
        return out;
    }
    void clickTitle(int col, Qt::KeyboardModifiers mods = {})
    {
        QHeaderView* h = view()->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
        QCoreApplication::processEvents();
    }
    void dropTitle(int col)
    {
        QMimeData mime;
        mime.setData(GridHeader::mimeType(), QByteArray::number(col));
        GroupingBox* box = grid.groupingBox();
        QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(box->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(box, &drop);
        QCoreApplication::processEvents();
    }
    void key(int k)
    {
        QTest::keyClick(view(), Qt::Key(k));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<MemTable> t;
    DataGrid grid;
    std::unique_ptr<ModelCheck> check;
};

TEST(RomanianCollation, DiacriticsSortAfterTheirBaseLetters)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] =
        {
            {"Sz", "Șa", -1}, {"Șz", "T", -1},    {"Tz", "Ța", -1},  {"Țz", "U", -1},
            {"az", "ăa", -1}, {"ăz", "âa", -1},   {"âz", "b", -1},   {"iz", "îa", -1},
            {"îz", "j", -1},  {"Şz", "Șa", 1},  // the cedilla and the comma below are one letter
            {"Ţz", "Ța", 1},  {"ana", "Ana", -1}, {"Ana", "Ana", 0},
        };
    for (const Case& c : cases) {
        const int got = compareRomanian(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST_F(SortGroupTest, TitleClicksSortByTheValuesTypeStablyAndKeepTheCurrentRow)
{
    t->moveTo(2);  // Șerban
    struct Step {
        int col;
        Qt::KeyboardModifiers mods;
        QStringList fields;
        QStringList names;
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Step steps[] = {
        {0, {}, {"name"}, {"Ana", "Stan", "Șerban", "Tudor", "Țurcan", "Zamfir"}},
        {0, {}, {"-name"}, {"Zamfir", "Țurcan", "Tudor", "Șerban", "Stan", "Ana"}},
        {0, {}, {}, {"Țurcan", "Stan", "Șerban", "Tudor", "Ana", "Zamfir"}},
        // numbers, empty first, equal values in the dataset's order
        {1, {}, {"age"}, {"Zamfir", "Tudor", "Țurcan", "Șerban", "Stan", "Ana"}},
        {0, shift, {"age", "name"}, {"Zamfir", "Tudor", "Șerban", "Țurcan", "Ana", "Stan"}},
        {0, shift, {"age", "-name"}, {"Zamfir", "Tudor", "Țurcan", "Șerban", "Stan", "Ana"}},
        {0, shift, {"age"}, {"Zamfir", "Tudor", "Țurcan", "Șerban", "Stan", "Ana"}},
        {2, {}, {"amount"}, {"Șerban", "Stan", "Tudor", "Zamfir", "Țurcan", "Ana"}},
        {3, {}, {"born"}, {"Tudor", "Stan", "Zamfir", "Țurcan", "Ana", "Șerban"}},
        {4, {}, {"active"}, {"Tudor", "Stan", "Ana", "Țurcan", "Șerban", "Zamfir"}},
        {4, {}, {"-active"}, {"Țurcan", "Șerban", "Zamfir", "Stan", "Ana", "Tudor"}},
    };
    for (const Step& s : steps) {
        clickTitle(s.col, s.mods);
        SCOPED_TRACE(s.fields.join(",").toStdString());
        EXPECT_EQ(grid.sortFields(), s.fields);
        EXPECT_EQ(shownTexts(), s.names);
        EXPECT_EQ(t->recNo(), 2);
        EXPECT_EQ(view()->currentIndex().row(), s.names.indexOf("Șerban"));
        EXPECT_EQ(grid.navigator()->infoText(), QString("Inregistrarea %1 din 6").arg(s.names.indexOf("Șerban") + 1));
    }
}

TEST_F(SortGroupTest, TheTitleShowsTheDirection)
{
    QHeaderView* h = view()->horizontalHeader();
    auto shot = [&] {
        QCoreApplication::processEvents();
        const QRect section(h->sectionViewportPosition(1), 0, h->sectionSize(1), h->height());
        return h->viewport()->grab(section).toImage();
    };
    const QImage none = shot();
    clickTitle(1);
    const QImage up = shot();
    clickTitle(1);
    const QImage down = shot();
    EXPECT_NE(up, none);
    EXPECT_NE(down, up);
    EXPECT_NE(down, none);
}

TEST_F(SortGroupTest, FilterAndSortCombineAndTheNavigatorFollowsTheOrder)
{
    grid.sortBy("name", Qt::DescendingOrder);
    grid.setFilterText(5, "a");  // group A
    EXPECT_EQ(shownTexts(), QStringList({"Zamfir", "Tudor", "Stan"}));
    grid.setFilterText(5, "");
    EXPECT_EQ(shownTexts(), QStringList({"Zamfir", "Țurcan", "Tudor", "Șerban", "Stan", "Ana"}));
    grid.setFilterText(0, "an");  // Țurcan, Stan, Șerban, Ana
    EXPECT_EQ(shownTexts(), QStringList({"Țurcan", "Șerban", "Stan", "Ana"}));

    // First, Next and Last walk the rows as shown.
    Navigator* nav = grid.navigator();
    const QStringList names = column(*t, "name");
    QTest::mouseClick(nav->button(Navigator::First), Qt::LeftButton);
    EXPECT_EQ(names[t->recNo()], "Țurcan");
    QTest::mouseClick(nav->button(Navigator::Next), Qt::LeftButton);
    EXPECT_EQ(names[t->recNo()], "Șerban");
    EXPECT_EQ(nav->infoText(), "Inregistrarea 2 din 4");
    QTest::mouseClick(nav->button(Navigator::Last), Qt::LeftButton);
    EXPECT_EQ(names[t->recNo()], "Ana");
    EXPECT_EQ(view()->currentIndex().row(), 3);
}

// The order of a sorted grid outlives filter texts, but never a value: a row
// changed while shown, while hidden, or behind the grid's back comes to its
// place at the next filter text.
TEST_F(SortGroupTest, FilterTextsKeepTheOrderOfTheValuesAsTheyAreNow)
{
    grid.sortBy("name");
    auto rename = [&](int row, const QString& name) {
        t->moveTo(row);
        t->edit();
        t->fieldByName("name").setValue(name);
        t->post();
        QCoreApplication::processEvents();
    };
    grid.setFilterText(0, "a");  // every name but Tudor's
    EXPECT_EQ(shownTexts(), QStringList({"Ana", "Stan", "Șerban", "Țurcan", "Zamfir"}));
    rename(3, "Aaron");  // Tudor, hidden
    grid.setFilterText(0, "");
    EXPECT_EQ(shownTexts(), QStringList({"Aaron", "Ana", "Stan", "Șerban", "Țurcan", "Zamfir"}));
    grid.setFilterText(0, "s");
    rename(1, "Barbu");  // Stan, shown
    grid.setFilterText(0, "");
    EXPECT_EQ(shownTexts(), QStringList({"Aaron", "Ana", "Barbu", "Șerban", "Țurcan", "Zamfir"}));
    grid.setFilterText(0, "ar");
    EXPECT_EQ(shownTexts(), QStringList({"Aaron", "Barbu"}));

    t->disableControls();  // values changed without a word, then the rows read again
    t->moveTo(0);
    t->edit();
    t->fieldByName("name").setValue("Abel");  // Țurcan
    t->post();
    t->enableControls();
    QCoreApplication::processEvents();
    grid.setFilterText(0, "");
    EXPECT_EQ(shownTexts(), QStringList({"Aaron", "Abel", "Ana", "Barbu", "Șerban", "Zamfir"}));
    grid.sortBy("name", Qt::DescendingOrder);
    grid.setFilterText(0, "b");
    EXPECT_EQ(shownTexts(), QStringList({"Șerban", "Barbu", "Abel"}));
}

TEST_F(SortGroupTest, EditingASortedRowWritesItsOwnDatasetRow)
{
    grid.sortBy("name");  // Ana first
    view()->setFocus();
    view()->setCurrentIndex(shown()->index(0, 1));
    EXPECT_EQ(t->fieldByName("name").asString(), "Ana");
    QTest::keyClick(view(), Qt::Key_9);
    auto* editor = view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->state(), DatasetState::Edit);
    view()->setCurrentIndex(shown()->index(1, 1));  // leaving the row posts it
    QCoreApplication::processEvents();
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(column(*t, "age"), QStringList({"30", "41", "30", "25", "9", ""}));
    EXPECT_EQ(t->fieldByName("name").asString(), "Stan");
    EXPECT_EQ(view()->currentIndex().row(), 1);

    // A saved row goes to its place by the sort; the current row stays current.
    grid.sortBy("age");
    t->moveTo(4);  // Ana, 9
    EXPECT_EQ(view()->currentIndex().row(), 1);
    t->edit();
    t->fieldByName("age").setValue(99);
    EXPECT_EQ(shownTexts().value(1), "Ana");  // not while the row is edited
    t->post();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts(), QStringList({"Zamfir", "Tudor", "Țurcan", "Șerban", "Stan", "Ana"}));
    EXPECT_EQ(view()->currentIndex().row(), 5);
    EXPECT_EQ(t->recNo(), 4);
}

TEST_F(SortGroupTest, DroppedTitlesGroupNestedRowsWithCountsAndFooters)
{
    GroupingBox* box = grid.groupingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findChild<QLabel*>("groupingHint")->text(), GroupingBox::hint());
    grid.setGroupSum("amount");
    t->moveTo(3);  // Tudor, group A
    dropTitle(5);
    EXPECT_EQ(grid.groupFields(), QStringList({"grp"}));
    EXPECT_EQ(box->titles(), QStringList({"Grupa"}));
    // Groups start collapsed; the current row's group row is current.
    EXPECT_EQ(shownTexts(), QStringList({"\u25B6 Grupa: A (3)", "\u25B6 Grupa: B (3)"}));
    EXPECT_EQ(view()->currentIndex().row(), 0);
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_EQ(grid.navigator()->infoText(), "Inregistrarea 2 din 6");

    // Keyboard: Right and "+" expand, Left and "-" collapse the current group.
    view()->setFocus();
    key(Qt::Key_Right);
    EXPECT_EQ(shownTexts(),
              QStringList({"\u25BC Grupa: A (3)", "Stan", "Tudor", "Zamfir", "Total Grupa: A", "\u25B6 Grupa: B (3)"}));
    EXPECT_EQ(shown()->index(4, 2).data().toString(), "4.50");  // the group footer's sum
    EXPECT_EQ(shown()->index(4, 1).data().toString(), "");
    EXPECT_EQ(shown()->index(4, 2).data(Qt::ToolTipRole).toString(), "Total Grupa: A");
    EXPECT_EQ(view()->currentIndex().row(), 0);
    key(Qt::Key_Minus);
    EXPECT_EQ(shownTexts().size(), 2);
    key(Qt::Key_Plus);
    EXPECT_EQ(shownTexts().size(), 6);
    key(Qt::Key_Left);
    EXPECT_EQ(shownTexts().size(), 2);
    EXPECT_EQ(t->recNo(), 3);  // group rows leave the dataset alone

    // A second title nests inside the first; sort columns order the rows.
    dropTitle(4);
    grid.sortBy("name", Qt::DescendingOrder);
    grid.expandAllGroups();
    EXPECT_EQ(box->titles(), QStringList({"Grupa", "Activ"}));
    // Each footer says which group it sums, the inner groups' first.
    EXPECT_EQ(shownTexts(), QStringList({"\u25BC Grupa: A (3)",
                                         "\u25BC Activ:  (1)",
                                         "Tudor",
                                         "Total Activ:",
                                         "\u25BC Activ: False (1)",
                                         "Stan",
                                         "Total Activ: False",
                                         "\u25BC Activ: True (1)",
                                         "Zamfir",
                                         "Total Activ: True",
                                         "Total Grupa: A",
                                         "\u25BC Grupa: B (3)",
                                         "\u25BC Activ: False (1)",
                                         "Ana",
                                         "Total Activ: False",
                                         "\u25BC Activ: True (2)",
                                         "Țurcan",
                                         "Șerban",
                                         "Total Activ: True",
                                         "Total Grupa: B"}));
    EXPECT_EQ(shown()->index(19, 2).data().toString(), "110.00");  // group B
    EXPECT_EQ(shown()->index(18, 2).data().toString(), "10.00");   // B, active

    // The navigator walks the data rows in order, opening their groups.
    grid.collapseAllGroups();
    const QStringList names = column(*t, "name");
    QTest::mouseClick(grid.navigator()->button(Navigator::Last), Qt::LeftButton);
    EXPECT_EQ(names[t->recNo()], "Șerban");
    EXPECT_EQ(grid.navigator()->infoText(), "Inregistrarea 6 din 6");
    EXPECT_EQ(shown()->index(view()->currentIndex().row(), 0).data().toString(), "Șerban");
    EXPECT_EQ(grid.groupCaption(), "Activ: True");
    EXPECT_EQ(grid.groupFooterText("amount"), "10.00");

    // The box's buttons reverse a group order and end grouping by a column.
    QTest::mouseClick(box->findChild<QToolButton*>("group_0"), Qt::LeftButton);
    grid.collapseAllGroups();
    EXPECT_EQ(shownTexts(), QStringList({"\u25B6 Grupa: B (3)", "\u25B6 Grupa: A (3)"}));
    EXPECT_EQ(view()->currentIndex().row(), 0);  // the outer group that hides the current row
    QTest::mouseClick(box->findChild<QToolButton*>("ungroup_0"), Qt::LeftButton);
    EXPECT_EQ(box->titles(), QStringList({"Activ"}));
    QTest::mouseClick(box->findChild<QToolButton*>("ungroup_0"), Qt::LeftButton);
    EXPECT_TRUE(box->titles().isEmpty());
    EXPECT_EQ(shownTexts(), QStringList({"Zamfir", "Țurcan", "Tudor", "Șerban", "Stan", "Ana"}));
}

TEST_F(SortGroupTest, ANewRowInAGroupedGridIsShownCurrentAndCounted)
{
    grid.setGroupBy("grp");
    grid.sortBy("name");
    Navigator* nav = grid.navigator();
    QTest::mouseClick(nav->button(Navigator::Insert), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(t->state(), DatasetState::Insert);
    // The new row has no group value yet: its (empty) group comes first, open.
    const int row = view()->currentIndex().row();
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid.datasetRow(row), t->recNo());
    EXPECT_EQ(shownTexts().first(), "\u25BC Grupa:  (1)");
    EXPECT_EQ(nav->infoText(), "Inregistrarea 1 din 7");
    t->fieldByName("name").setValue("Nou");
    t->fieldByName("grp").setValue("A");
    QTest::mouseClick(nav->button(Navigator::Post), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(column(*t, "name").size(), 7);
    // Once saved, the row stands in its group, by name, and stays current.
    grid.expandAllGroups();
    EXPECT_EQ(shownTexts().value(view()->currentIndex().row()), "Nou");
    EXPECT_EQ(shownTexts().mid(0, 5), QStringList({"\u25BC Grupa: A (4)", "Nou", "Stan", "Tudor", "Zamfir"}));
    QTest::mouseClick(nav->button(Navigator::Insert), Qt::LeftButton);
    QTest::mouseClick(nav->button(Navigator::Cancel), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(*t, "name").size(), 7);
    EXPECT_EQ(grid.rowOrder()->dataRowCount(), 7);
}

TEST_F(SortGroupTest, GroupRowsFoldWithTheMouseAndAGridCanGoWithoutTheBox)
{
    grid.setGroupBy("grp");
    const QRect r = view()->visualRect(shown()->index(1, 0));
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, r.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts().last(), "Ana");  // group B expanded
    QTest::mouseClick(view()->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(4, view()->rowViewportPosition(1) + 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTexts().size(), 2);
    // A click on a group row's arrow, not elsewhere on the row.
    const int y = view()->rowViewportPosition(0) + 4;
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(view()->columnViewportPosition(0) + 60, y));
    EXPECT_EQ(shownTexts().size(), 2);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(view()->columnViewportPosition(0) + 5, y));
    EXPECT_EQ(shownTexts(), QStringList({"\u25BC Grupa: A (3)", "Stan", "Tudor", "Zamfir", "\u25B6 Grupa: B (3)"}));

    grid.setGroupingBoxVisible(false);
    EXPECT_FALSE(grid.groupingBox()->isVisible());
    EXPECT_TRUE(grid.groupFields().isEmpty());
    EXPECT_EQ(shownTexts().size(), 6);
}

// Typing in the filter row of a grouped grid: the groups, their counts and
// sums follow the rows shown, nested groups too, and only group and footer
// rows span columns (a row that was a group row before the keystroke spans
// nothing after it), collapsed and expanded.
TEST_F(SortGroupTest, FilterKeystrokesInAGroupedGridRegroupAndSumTheRowsShown)
{
    grid.setGroupSum("amount");
    grid.setGroupBy("grp");
    grid.expandAllGroups();
    QLineEdit* filter = grid.filterEditor(0);
    const int cols = shown()->columnCount();
    // Each shown row: its first column and, for a footer, its sum of amounts.
    auto rowsShown = [&] {
        QStringList out;
        for (int r = 0; r < shown()->rowCount(); ++r) {
            QString text = shown()->index(r, 0).data().toString().trimmed();
            if (text.startsWith("Total")) text += " = " + shown()->index(r, 2).data().toString();
            out << text;
        }
        return out;
    };
    auto expectSpans = [&](const char* when) {
        for (int r = 0; r < shown()->rowCount(); ++r) {
            const RowKind kind = grid.rowOrder()->rowKind(r);
            EXPECT_EQ(view()->columnSpan(r, 0), kind == RowKind::Group ? cols : kind == RowKind::Footer ? 2 : 1)
                << when << ", row " << r;
            EXPECT_EQ(view()->columnSpan(r, 2), kind == RowKind::Group ? cols : 1) << when << ", row " << r;
        }
    };
    struct Step {
        const char* typed;  // the filter's text after it
        QStringList rows;
    };
    const Step steps[] = {
        {"a", {"\u25BC Grupa: A (2)", "Stan", "Zamfir", "Total Grupa: A = 2.00", "\u25BC Grupa: B (3)", "Ana", "Șerban",
               "Țurcan", "Total Grupa: B = 110.00"}},
        {"an", {"\u25BC Grupa: A (1)", "Stan", "Total Grupa: A = -5.00", "\u25BC Grupa: B (3)", "Ana", "Șerban",
                "Țurcan", "Total Grupa: B = 110.00"}},
        {"ana", {"\u25BC Grupa: B (1)", "Ana", "Total Grupa: B = 100.00"}},
        {"anaz", {}},
        {"an", {"\u25BC Grupa: A (1)", "Stan", "Total Grupa: A = -5.00", "\u25BC Grupa: B (3)", "Ana", "Șerban",
                "Țurcan", "Total Grupa: B = 110.00"}},
        {"", {"\u25BC Grupa: A (3)", "Stan", "Tudor", "Zamfir", "Total Grupa: A = 4.50", "\u25BC Grupa: B (3)", "Ana",
              "Șerban", "Țurcan", "Total Grupa: B = 110.00"}},
        {"r", {"\u25BC Grupa: A (2)", "Tudor", "Zamfir", "Total Grupa: A = 9.50", "\u25BC Grupa: B (2)", "Șerban",
               "Țurcan", "Total Grupa: B = 10.00"}},
    };
    grid.sortBy("name");
    for (const Step& step : steps) {
        filter->clear();
        QTest::keyClicks(filter, step.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(rowsShown(), step.rows) << "typed \"" << step.typed << "\"";
        expectSpans(step.typed);
    }
    // Collapsed, the group rows alone; nested, the inner groups follow the
    // filter inside the outer ones.
    grid.collapseAllGroups();
    filter->clear();
    QTest::keyClicks(filter, "an");
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsShown(), QStringList({"\u25B6 Grupa: A (1)", "\u25B6 Grupa: B (3)"}));
    expectSpans("collapsed");
    grid.addGroupColumn("active");
    grid.expandAllGroups();
    EXPECT_EQ(rowsShown(), QStringList({"\u25BC Grupa: A (1)", "\u25BC Activ: False (1)", "Stan",
                                        "Total Activ: False = -5.00", "Total Grupa: A = -5.00",
                                        "\u25BC Grupa: B (3)", "\u25BC Activ: False (1)", "Ana",
                                        "Total Activ: False = 100.00", "\u25BC Activ: True (2)", "Șerban", "Țurcan",
                                        "Total Activ: True = 10.00", "Total Grupa: B = 110.00"}));
    QTest::keyClick(filter, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    // A group the filter brings back opens as it was: never opened, closed.
    EXPECT_EQ(rowsShown().mid(0, 6),
              QStringList({"\u25BC Grupa: A (2)", "\u25BC Activ: False (1)", "Stan", "Total Activ: False = -5.00",
                           "\u25B6 Activ: True (1)", "Total Grupa: A = 2.00"}));
    expectSpans("nested");
}

}  // namespace
