// A picker's choice: the current row only while the grid shows it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTableView>
#include <QTimer>

#include "fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridchoice.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::MemTable;

namespace {

class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        for (const char* name : {"Ana", "Bogdan", "Ioana"})
            addRow(*t, {name, 30, 1.0, QDate(1990, 1, 2), true, "A"});
        t->first();
        grid.setDataset(t.get());
        grid.addColumn("name", "Nume");
    }
    // The result of an OK pressed on a shown picker with these grids.
    int ok(std::initializer_list<const DataGrid*> grids)
    {
        QDialog picker;
        QTimer::singleShot(0, &picker, [&] { acceptChoice(picker, grids); });
        return picker.exec();
    }

    std::unique_ptr<MemTable> t;
    DataGrid grid;
};

TEST_F(ChoiceTest, OnlyAShownCurrentRowIsAChoice)
{
    struct Case {
        const char* name;
        const char* filter;
        bool choice;
    };
    const Case cases[] = {
        {"no filter", "", true},
        {"the current row shown", "ana", true},  // Ana, Ioana
        {"another row shown", "bog", true},      // the dataset moves to Bogdan
        {"every row hidden", "xyz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.setFilterText(0, c.filter);
        EXPECT_EQ(hasChoice(grid), c.choice);
        EXPECT_EQ(ok({&grid}), c.choice ? QDialog::Accepted : QDialog::Rejected);
    }
    grid.clearFilter();
    t->close();
    EXPECT_FALSE(hasChoice(grid)) << "a closed list";
    EXPECT_EQ(ok({&grid}), QDialog::Rejected);
}

// A group row is no row of the list: OK over it chooses nothing, even though
// the list stays on a row of that group.
TEST_F(ChoiceTest, AHighlightedGroupRowIsNoChoice)
{
    grid.setGroupBy("name");
    grid.show();
    ASSERT_EQ(grid.datasetRow(0), -1);  // "Ana"'s group row
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 0));
    ASSERT_TRUE(grid.isOnGroupRow());
    EXPECT_FALSE(hasChoice(grid));
    EXPECT_EQ(ok({&grid}), QDialog::Rejected);
    grid.view()->setCurrentIndex(grid.view()->model()->index(grid.shownRow(1), 0));
    ASSERT_FALSE(grid.isOnGroupRow());
    EXPECT_EQ(ok({&grid}), QDialog::Accepted);
}

TEST_F(ChoiceTest, APickerWithSeveralGridsNeedsOneChoice)
{
    std::unique_ptr<MemTable> other = people();
    DataGrid empty;
    empty.setDataset(other.get());
    empty.addColumn("name", "Nume");
    EXPECT_FALSE(hasChoice(empty)) << "an open list without rows";
    EXPECT_EQ(ok({&empty, &grid}), QDialog::Accepted);
    grid.setFilterText(0, "xyz");
    EXPECT_EQ(ok({&empty, &grid}), QDialog::Rejected);
}

}  // namespace
