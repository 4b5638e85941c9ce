// The data grid: current row kept in step with the dataset both ways, the
// filter row, footer and group sums, the navigator, Enter to the next cell,
// posting on leaving a row, read-only grids.
#include <functional>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/messagebox.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::DatasetState;
using vx::data::MemTable;

namespace {

// Fixture: a shown grid over five people rows with four columns, so grid column 3 is grp while the
// dataset's field 3 is born. Members are destroyed in reverse order: check, then grid, then t, so
// the tester stops before the model it watches goes away and the grid is gone before its table.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        const QVariantList rows[] = {
            {"Ana", 30, 1000.5, QDate(1990, 1, 2), true, "A"},
            {"Bogdan", 41, 20.0, QDate(1980, 5, 6), false, "B"},
            {"Ioana", 25, 1234567.25, QDate(2001, 12, 31), true, "A"},
            {"Dan", 52, QVariant(), QVariant(), QVariant(), "C"},
            {"Banana", 33, -0.75, QDate(1991, 3, 4), false, "B"},
        };
        for (const QVariantList& r : rows) addRow(*t, r);
        // Puts the cursor on the first row, which the view takes as its current row.
        t->first();
        grid.setObjectName("cxGrid1");
        grid.setDataset(t.get());
        grid.addColumn("name", "Nume");
        grid.addColumn("age", "Varsta");
        grid.addColumn("amount", "Suma");
        grid.addColumn("grp", "Grupa");
        grid.resize(600, 400);
        grid.show();
        // Lets showing and layout finish so cell rectangles and filter boxes have real geometry.
        QCoreApplication::processEvents();
        // Made after showing, so the tester watches the filter model for each test's lifetime.
        check = std::make_unique<ModelCheck>(grid.filterModel());
    }
    QTableView* view() { return grid.view(); }
    // shownRow is a view row, not a dataset row, which differs under a filter; the events
    // processed afterwards let the click move the dataset.
    void clickRow(int shownRow, int col = 0)
    {
        const QRect r = view()->visualRect(view()->model()->index(shownRow, col));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // Clicks the button widget itself, so the press goes through the same path as a user's click.
    void press(Navigator::Button b) { QTest::mouseClick(grid.navigator()->button(b), Qt::LeftButton); }

    std::unique_ptr<MemTable> t;
    DataGrid grid;
    std::unique_ptr<ModelCheck> check;
};

TEST_F(GridTest, CurrentRowFollowsTheDatasetBothWays)
{
    EXPECT_EQ(view()->currentIndex().row(), 0);
    t->moveTo(3);
    EXPECT_EQ(view()->currentIndex().row(), 3);
    clickRow(1);
    // A click in the view moves the dataset cursor.
    EXPECT_EQ(t->recNo(), 1);
    QTest::keyClick(view(), Qt::Key_Down);
    // Key_Down moves from dataset row 1 to 2.
    EXPECT_EQ(t->recNo(), 2);

    // Under a filter the shown rows map to their dataset rows.
    grid.setFilterText(3, "b");  // Bogdan (1), Banana (4)
    ASSERT_EQ(grid.shownRowCount(), 2);
    // grp "b" keeps rows 1 and 4; the cursor was on row 2, now hidden, so it moves on to row 4,
    // shown row 1.
    EXPECT_EQ(t->recNo(), 4);  // the current row was hidden: the next shown one
    EXPECT_EQ(view()->currentIndex().row(), 1);
    clickRow(0);
    EXPECT_EQ(t->recNo(), 1);
    // Row 0 fails the filter, so the view has nothing to select.
    t->moveTo(0);  // a hidden row: the view has no current row
    EXPECT_FALSE(view()->selectionModel()->hasSelection());
    t->moveTo(4);
    EXPECT_EQ(view()->currentIndex().row(), 1);
}

TEST_F(GridTest, FilterRowFiltersAsTheUserTypes)
{
    QLineEdit* name = grid.filterEditor(0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->objectName(), "filter_name");
    EXPECT_TRUE(grid.isFilterRowVisible());
    QTest::keyClicks(name, "AN");
    // Case-insensitive: Ana, Bogdan, Ioana, Dan and Banana all contain "an".
    EXPECT_EQ(grid.shownRowCount(), 5);  // every name holds "an"
    QTest::keyClicks(grid.filterEditor(1), "3");
    // Age "3" keeps 30 and 33 and drops 41, 25 and 52.
    EXPECT_EQ(grid.shownRowCount(), 2);  // Ana 30, Banana 33
    EXPECT_EQ(grid.datasetRow(1), 4);
    // Backspace leaves "A"; every name still contains it, so the age filter alone decides and 2
    // rows stay.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(grid.filterText(0), "A");
    EXPECT_EQ(grid.shownRowCount(), 2);
    grid.clearFilter();
    EXPECT_EQ(grid.shownRowCount(), 5);
    EXPECT_EQ(name->text(), "");

    // The boxes stand over their columns.
    const int x = view()->horizontalHeader()->sectionViewportPosition(2);
    QWidget* amountBox = grid.filterEditor(2);
    EXPECT_EQ(amountBox->width(), view()->columnWidth(2));
    // Compares left edges in grid coordinates, so the header's scroll offset is counted.
    EXPECT_EQ(amountBox->mapTo(&grid, QPoint(0, 0)).x(), view()->viewport()->mapTo(&grid, QPoint(x, 0)).x());
}

TEST_F(GridTest, AColumnAddedLaterGetsItsBoxesAndLeavesTheOthersAsTheyAre)
{
    view()->setColumnWidth(0, 123);  // as the user drags it
    grid.setFilterText(0, "an");
    grid.addColumn("born", "Nascut");
    // Adding a column keeps the dragged width and the filter text already typed.
    EXPECT_EQ(view()->columnWidth(0), 123);
    EXPECT_EQ(grid.filterText(0), "an");
    QLineEdit* born = grid.filterEditor(4);
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(born->objectName(), "filter_born");
    ASSERT_NE(grid.findChild<QLabel*>("footer_born"), nullptr);
    QTest::keyClicks(born, "199");
    // Name "an" still holds for all rows; "199" matches only the 1990 and 1991 birth dates, and
    // Dan's null date matches nothing.
    EXPECT_EQ(grid.shownRowCount(), 2);  // Ana 1990, Banana 1991

    // A grid never shown makes its boxes when one is asked for.
    DataGrid hidden;
    hidden.setDataset(t.get());
    hidden.addColumn("name");
    hidden.addColumn("age");
    ASSERT_NE(hidden.filterEditor(1), nullptr);
    EXPECT_EQ(hidden.filterEditor(1)->objectName(), "filter_age");
    QTest::keyClicks(hidden.filterEditor(0), "dan");
    // "dan" matches Bogdan and Dan.
    EXPECT_EQ(hidden.shownRowCount(), 2);  // Bogdan, Dan
}

TEST_F(GridTest, FooterSumsTheShownRows)
{
    grid.setFooterSum("amount");
    // 1000.5 + 20 + 1234567.25 − 0.75 = 1235587.00; Dan's null amount is skipped.
    EXPECT_EQ(grid.footerText("amount"), "1,235,587.00");
    grid.setFilterText(3, "b");
    // Bogdan 20 and Banana −0.75 give 19.25.
    EXPECT_EQ(grid.footerText("amount"), "19.25");
    grid.setFilterText(3, "c");  // only a null amount
    // A sum over null values only is empty text, not 0.00.
    EXPECT_EQ(grid.footerText("amount"), "");
    grid.clearFilter();
    t->moveTo(1);
    t->edit();
    t->fieldByName("amount").setValue(-20.0);
    // The unposted −20 replaces 20: 1235587 − 40 = 1235547.
    EXPECT_EQ(grid.footerText("amount"), "1,235,547.00");  // the edit buffer counts
    t->post();
    t->deleteRecord();
    // Deleting Bogdan's −20: 1235547 + 20 = 1235567.
    EXPECT_EQ(grid.footerText("amount"), "1,235,567.00");
    QCoreApplication::processEvents();
    // The footer label catches up only after events are processed.
    EXPECT_EQ(grid.findChild<QLabel*>("footer_amount")->text(), "1,235,567.00");
    grid.setFooterSum("age", "#,##0");
    // Ages 30 + 41 + 25 + 52 + 33 = 181, minus the deleted 41 = 140.
    EXPECT_EQ(grid.footerText("age"), "140");
    expectError([&] { grid.setFooterSum("nope"); }, "Campul \"nope\" nu exista.");
}

// A number column, sized by the form or by its content, is as wide as its
// widest value shown, whatever width it was given and whatever is typed
// later; a width the user chose stays.
TEST_F(GridTest, ANumberColumnIsAsWideAsItsWidestValue)
{
    const int c = grid.columnIndex("amount");
    // The cast reaches the public base-class sizeHintForColumn, the width the widest shown text
    // needs.
    const auto need = [&] { return static_cast<QAbstractItemView*>(view())->sizeHintForColumn(c); };
    // 30 pixels is too narrow on purpose; the column widens to its content anyway.
    grid.column(c).setDisplayFormat("#,##0.00").setWidth(30);
    QCoreApplication::processEvents();
    EXPECT_GE(view()->columnWidth(c), need());  // "1,234,567.25"
    t->moveTo(1);
    t->edit();
    t->fieldByName("amount").setValue(-987654321.5);
    t->post();
    QCoreApplication::processEvents();
    EXPECT_EQ(view()->model()->index(1, c).data().toString(), "-987,654,321.50");
    EXPECT_GE(view()->columnWidth(c), need());
    // Once the user sets a width, a wider later value leaves it alone.
    view()->setColumnWidth(c, 60);  // as the user drags it
    t->edit();
    t->fieldByName("amount").setValue(-9987654321.5);
    t->post();
    QCoreApplication::processEvents();
    EXPECT_EQ(view()->columnWidth(c), 60);
}

TEST_F(GridTest, GroupFooterShowsTheCurrentRowsGroup)
{
    grid.setGroupBy("grp");
    grid.setGroupSum("amount");
    // Group A: Ana 1000.5 + Ioana 1234567.25 = 1235567.75, ages 30 + 25 = 55; B: 20 − 0.75 =
    // 19.25, 41 + 33 = 74; C has only a null amount, so its amount text is empty.
    grid.setGroupSum("age", "0");
    struct Case {
        int row;
        QString caption, amount, age;
    };
    const Case cases[] = {
        {0, "Grupa: A", "1,235,567.75", "55"},
        {1, "Grupa: B", "19.25", "74"},
        {3, "Grupa: C", "", "52"},
        {2, "Grupa: A", "1,235,567.75", "55"},
    };
    for (const Case& c : cases) {
        t->moveTo(c.row);
        EXPECT_EQ(grid.groupCaption(), c.caption) << c.row;
        EXPECT_EQ(grid.groupFooterText("amount"), c.amount) << c.row;
        EXPECT_EQ(grid.groupFooterText("age"), c.age) << c.row;
    }
    // Within group A only Ioana is shown, so only her 1234567.25 is counted.
    grid.setFilterText(0, "ioana");  // the group's sum covers the shown rows only
    EXPECT_EQ(grid.groupFooterText("amount"), "1,234,567.25");
    grid.setFilterText(0, "zzz");
    EXPECT_EQ(grid.groupFooterText("amount"), "");
    // With no shown row there is no current group and no caption.
    EXPECT_EQ(grid.groupCaption(), "");
}

TEST_F(GridTest, NavigatorButtonsDriveTheDatasetAndTheCountPanel)
{
    Navigator* nav = grid.navigator();
    // Five rows, cursor on the first: First is disabled, and so is Post while browsing.
    EXPECT_EQ(nav->infoText(), "Inregistrarea 1 din 5");
    EXPECT_FALSE(nav->button(Navigator::First)->isEnabled());
    EXPECT_FALSE(nav->button(Navigator::Post)->isEnabled());
    struct Step {
        Navigator::Button button;
        int recNo;
        DatasetState state;
        const char* info;
    };
    // Insert adds a row before the current one: the count becomes 6 while the position stays 1;
    // Cancel removes it again.
    const Step steps[] = {
        {Navigator::Last, 4, DatasetState::Browse, "Inregistrarea 5 din 5"},
        {Navigator::Prior, 3, DatasetState::Browse, "Inregistrarea 4 din 5"},
        {Navigator::First, 0, DatasetState::Browse, "Inregistrarea 1 din 5"},
        {Navigator::Next, 1, DatasetState::Browse, "Inregistrarea 2 din 5"},
        {Navigator::Edit, 1, DatasetState::Edit, "Inregistrarea 2 din 5"},
        {Navigator::Cancel, 1, DatasetState::Browse, "Inregistrarea 2 din 5"},
        {Navigator::Insert, 1, DatasetState::Insert, "Inregistrarea 2 din 6"},
        {Navigator::Cancel, 1, DatasetState::Browse, "Inregistrarea 2 din 5"},
        {Navigator::Refresh, 1, DatasetState::Browse, "Inregistrarea 2 din 5"},
    };
    for (const Step& s : steps) {
        press(s.button);
        EXPECT_EQ(t->recNo(), s.recNo) << s.info << " after "
                                       << grid.navigator()->button(s.button)->objectName().toStdString();
        EXPECT_EQ(t->state(), s.state) << s.info;
        EXPECT_EQ(nav->infoText(), s.info);
    }

    // Insert, fill, post.
    press(Navigator::Insert);
    EXPECT_TRUE(nav->button(Navigator::Post)->isEnabled());
    EXPECT_FALSE(nav->button(Navigator::Edit)->isEnabled());
    t->fieldByName("name").setValue("Nou");
    press(Navigator::Post);
    // The posted row sits at index 1, before Bogdan, where Insert opened it.
    EXPECT_EQ(column(*t, "name"), QStringList({"Ana", "Nou", "Bogdan", "Ioana", "Dan", "Banana"}));

    // Delete asks first; "No" keeps the row.
    MessageRecorder rec(false);
    press(Navigator::Delete);
    // The question is asked once; the "No" answer leaves all six rows.
    EXPECT_EQ(rec.texts(), QStringList({Navigator::deleteQuestion()}));
    EXPECT_EQ(t->recordCount(), 6);
    rec.setAnswer(true);
    press(Navigator::Delete);
    EXPECT_EQ(column(*t, "name"), QStringList({"Ana", "Bogdan", "Ioana", "Dan", "Banana"}));

    // Under a filter it counts and moves over the shown rows.
    grid.setFilterText(3, "a");  // Ana, Ioana
    // grp "a" shows Ana and Ioana; the cursor was on Bogdan, now hidden, so it lands on Ioana,
    // shown row 2 of 2.
    EXPECT_EQ(nav->infoText(), "Inregistrarea 2 din 2");
    press(Navigator::First);
    EXPECT_EQ(t->recNo(), 0);
    press(Navigator::Next);
    EXPECT_EQ(t->recNo(), 2);
    // Next is disabled at the last shown row even though dataset rows follow it.
    EXPECT_FALSE(nav->button(Navigator::Next)->isEnabled());

    t->close();
    // A closed dataset counts 0 of 0, and buttons that need an open one are disabled.
    EXPECT_EQ(nav->infoText(), "Inregistrarea 0 din 0");
    EXPECT_FALSE(nav->button(Navigator::Refresh)->isEnabled());
    EXPECT_FALSE(nav->button(Navigator::Insert)->isEnabled());
}

TEST_F(GridTest, NavigatorShowsTheButtonsTheWindowChooses)
{
    Navigator* nav = grid.navigator();
    // Hidden buttons still exist and keep their object names.
    nav->setVisibleButtons(Navigator::MoveButtons | Navigator::Refresh);
    EXPECT_TRUE(nav->button(Navigator::Next)->isVisible());
    EXPECT_FALSE(nav->button(Navigator::Insert)->isVisible());
    EXPECT_FALSE(nav->button(Navigator::Post)->isVisible());
    EXPECT_EQ(nav->button(Navigator::Post)->objectName(), "btnPost");
}

TEST_F(GridTest, LeavingAnEditedRowPostsItOrStaysWhenRefused)
{
    clickRow(1);
    t->edit();
    t->fieldByName("name").setValue("Bogdana");
    // Leaving the edited row posts it before the move.
    clickRow(3);
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(column(*t, "name")[1], "Bogdana");

    // A required field that is now empty makes the next post fail.
    t->fieldByName("name").setRequired(true);
    t->edit();
    t->fieldByName("name").clear();
    MessageRecorder rec;
    clickRow(0);
    QCoreApplication::processEvents();
    // The refusal reaches the user as one error message.
    EXPECT_EQ(rec.errors(), QStringList({"Campul \"name\" trebuie completat."}));
    EXPECT_EQ(t->recNo(), 3);
    EXPECT_TRUE(t->isEditing());
    // The cursor, the edit state and the view's current row all stay on row 3.
    EXPECT_EQ(view()->currentIndex().row(), 3);
}

TEST_F(GridTest, EditingACellWritesTheFieldAndEnterGoesToTheNextCell)
{
    view()->setFocus();
    view()->setCurrentIndex(view()->model()->index(1, 0));
    // Enter outside a cell editor moves one column right in the same row.
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(view()->currentIndex().column(), 1);
    EXPECT_EQ(view()->currentIndex().row(), 1);

    // Typing opens the cell editor; Enter writes the value and goes on.
    QTest::keyClick(view(), Qt::Key_7);
    auto* editor = view()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_7);
    EXPECT_EQ(editor->text(), "77");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(t->fieldByName("age").asInteger(), 77);
    // Enter writes the field, but the row stays in Edit until it is left.
    EXPECT_EQ(t->state(), DatasetState::Edit);
    EXPECT_EQ(view()->currentIndex().column(), 2);

    // After the last column Enter goes to the next row's first cell, which
    // leaves the row and posts it.
    view()->setCurrentIndex(view()->model()->index(1, 3));
    // Enter on the last column, index 3, wraps to the next row's first cell.
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(view()->currentIndex().row(), 2);
    EXPECT_EQ(view()->currentIndex().column(), 0);
    EXPECT_EQ(t->recNo(), 2);
    // Leaving the row posted it, so the new age is in the table.
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(column(*t, "age")[1], "77");

    // Escape outside a cell editor abandons the row's edit.
    t->edit();
    t->fieldByName("age").setValue(1);
    // Escape outside an editor cancels the row, bringing Ioana's 25 back.
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(t->fieldByName("age").asInteger(), 25);
}

// Whatever lays the rows out anew (the row order's own calls included, not
// only the grid's), an open cell editor's text is written into its row first.
TEST_F(GridTest, AnOpenCellEditorIsWrittenBeforeTheRowsAreLaidOutAnew)
{
    struct Case {
        const char* name;
        std::function<void(DataGrid&)> prepare;
        std::function<void(DataGrid&)> rearrange;
    };
    const auto none = [](DataGrid&) {};
    // Each case calls the row order or the filter model directly, bypassing the grid's own calls,
    // and each must still write the open editor first.
    const Case cases[] = {
        {"sort columns", none,
         [](DataGrid& g) {
             g.rowOrder()->setSortColumns({{1, Qt::DescendingOrder}});
         }},
        {"group columns", none,
         [](DataGrid& g) {
             g.rowOrder()->setGroupColumns({{3, Qt::AscendingOrder}});
         }},
        {"groups folded", [](DataGrid& g) { g.setGroupBy("grp"); },
         [](DataGrid& g) { g.rowOrder()->collapseAllGroups(); }},
        {"rows put in their place", [](DataGrid& g) { g.sortBy("age"); },
         [](DataGrid& g) { g.rowOrder()->rearrangeNow(); }},
        {"filter", none, [](DataGrid& g) { g.filterModel()->setFilterText(0, "an"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no filter, grouping or sort, with the cursor on Ana.
        grid.clearFilter();
        grid.clearGrouping();
        grid.clearSort();
        t->first();
        c.prepare(grid);
        // Open groups put data rows, not folded headers, at the shown positions.
        grid.expandAllGroups();
        QCoreApplication::processEvents();
        // Takes the view row holding dataset row 0 (Ana), which grouping and sorting can move.
        const QModelIndex cell = view()->model()->index(grid.shownRow(0), 0);
        view()->setCurrentIndex(cell);
        view()->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view()->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // Puts the cursor at the end without selecting, so "x" is appended instead of replacing
        // "Ana".
        editor->end(false);
        QTest::keyClicks(editor, "x");
        c.rearrange(grid);
        QCoreApplication::processEvents();
        // "Anax" proves the text was written into Ana's row before the rows were laid out again.
        EXPECT_EQ(t->fieldByName("name").asString(), "Anax");
        // Drops the edit so the next case finds "Ana" again.
        t->cancel();
    }
}

// Text typed into a cell editor is an edit of its row for the navigator:
// post saves it, cancel drops it, before the editor is left.
TEST_F(GridTest, TypedTextInACellEnablesPostAndCancel)
{
    Navigator* nav = grid.navigator();
    const QModelIndex cell = view()->model()->index(1, 0);
    auto typeZ = [&] {
        view()->setCurrentIndex(cell);
        view()->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view()->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // Opening the editor alone is not yet an edit.
        EXPECT_FALSE(nav->button(Navigator::Post)->isEnabled()) << "an editor opened, nothing typed";
        editor->end(false);
        QTest::keyClicks(editor, "z");
    };
    typeZ();
    // The dataset is still browsing, yet the typed text alone enables Post and Cancel.
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_TRUE(nav->button(Navigator::Post)->isEnabled());
    EXPECT_TRUE(nav->button(Navigator::Cancel)->isEnabled());
    press(Navigator::Cancel);
    // Cancel closes the editor and keeps the old name.
    EXPECT_EQ(view()->indexWidget(cell), nullptr);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    EXPECT_EQ(column(*t, "name")[1], "Bogdan");
    EXPECT_FALSE(nav->button(Navigator::Post)->isEnabled());
    EXPECT_FALSE(nav->button(Navigator::Cancel)->isEnabled());

    typeZ();
    press(Navigator::Post);
    EXPECT_EQ(t->state(), DatasetState::Browse);
    // Post writes the editor's text: "Bogdan" + "z".
    EXPECT_EQ(column(*t, "name")[1], "Bogdanz");
}

TEST_F(GridTest, ReadOnlyGridEditsNothing)
{
    grid.setReadOnly(true);
    // Read-only shows in the triggers, the item flags and setData, and disables Insert and Edit
    // while moves stay enabled.
    EXPECT_EQ(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view()->model()->flags(view()->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(view()->model()->setData(view()->model()->index(0, 0), "X"));
    EXPECT_FALSE(grid.navigator()->button(Navigator::Insert)->isEnabled());
    EXPECT_FALSE(grid.navigator()->button(Navigator::Edit)->isEnabled());
    EXPECT_TRUE(grid.navigator()->button(Navigator::Next)->isEnabled());
    EXPECT_EQ(t->state(), DatasetState::Browse);
}

TEST_F(GridTest, ColumnsByFieldNameHiddenColumnsAndWidths)
{
    // columnIndex counts grid columns; "born" was never added, so it gives −1.
    EXPECT_EQ(grid.columnIndex("grp"), 3);
    EXPECT_EQ(grid.columnIndex("born"), -1);
    grid.column(3).setVisible(false);
    EXPECT_TRUE(view()->isColumnHidden(3));
    grid.column(0).setWidth(150);
    EXPECT_EQ(view()->columnWidth(0), 150);
    EXPECT_EQ(view()->model()->headerData(1, Qt::Horizontal).toString(), "Varsta");
    // An unknown field is refused with the data layer's error message.
    expectError([&] { grid.addColumn("nope"); }, "Campul \"nope\" nu exista.");
}

TEST_F(GridTest, DoubleClickOnAReadOnlyRowActivatesIt)
{
    grid.setReadOnly(true);
    int activated = -1;
    QObject::connect(&grid, &DataGrid::rowActivated, [&](int row) { activated = row; });
    const QRect r = view()->visualRect(view()->model()->index(2, 0));
    // Press and release come first, so the double click follows a complete first click as a real
    // one does.
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(activated, 2);
}

}  // namespace

namespace {

TEST(NavigatorAlone, MovesOverTheDatasetsRowsAndFollowsItsState)
{
    auto t = people();
    for (const char* n : {"Ana", "Bogdan", "Ioana"}) addRow(*t, {n});
    Navigator nav;
    nav.setDataset(t.get());
    nav.setVisibleButtons(Navigator::AllButtons);
    // Each addRow leaves the cursor on the row it posted, so after three rows it is on the third.
    EXPECT_EQ(nav.infoText(), "Inregistrarea 3 din 3");
    nav.trigger(Navigator::First);
    EXPECT_EQ(t->recNo(), 0);
    t->moveTo(1);  // moves made elsewhere show too
    EXPECT_EQ(nav.infoText(), "Inregistrarea 2 din 3");
    t->edit();
    EXPECT_TRUE(nav.button(Navigator::Post)->isEnabled());
    EXPECT_TRUE(nav.button(Navigator::Cancel)->isEnabled());
    EXPECT_FALSE(nav.button(Navigator::Edit)->isEnabled());
    t->fieldByName("name").clear();
    t->fieldByName("name").setRequired(true);
    MessageRecorder rec;
    // A refused post shows its error and leaves the row in Edit.
    nav.trigger(Navigator::Post);  // refused: shown, the row stays in edit
    EXPECT_EQ(rec.errors(), QStringList({"Campul \"name\" trebuie completat."}));
    EXPECT_TRUE(t->isEditing());
    nav.trigger(Navigator::Cancel);
    // Cancel brings back the posted value "Bogdan".
    EXPECT_EQ(t->fieldByName("name").asString(), "Bogdan");
    t->setReadOnly(true);
    // Re-reads the dataset's state after setReadOnly: Insert and Delete are disabled, moves stay
    // enabled.
    nav.refreshState();
    EXPECT_FALSE(nav.button(Navigator::Insert)->isEnabled());
    EXPECT_FALSE(nav.button(Navigator::Delete)->isEnabled());
    EXPECT_TRUE(nav.button(Navigator::Last)->isEnabled());
}

}  // namespace
