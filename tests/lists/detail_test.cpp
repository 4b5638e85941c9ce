// The grid's detail level: nested rows under expanded master rows.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "memdata.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/detaillevel.h"

namespace {

// Fixture: a DataGrid over the in-memory orders showing name and id, with a detail level that
// matches lines.order_id to orders.id and shows line and qty. The grid is shown, so nested views
// get real geometry.
class DetailTest : public testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(700, 500);
        grid.setDataset(data.orders.get());
        grid.addColumn("name", "Name");
        grid.addColumn("id", "Id");
        // setDetailLevel returns the level, kept here to add its columns and to call rowsFor. The
        // two key lists pair master and detail fields by position.
        level = grid.setDetailLevel(data.lines.get(), {"id"}, {"order_id"});
        level->addColumn("line", "Line");
        level->addColumn("qty", "Qty");
        grid.show();
        QTest::qWaitForWindowExposed(&grid);
    }
    // Finds the dataset row of an order id by reading field 0, which is id because it was added
    // first; returns -1 if the id is absent.
    int rowOf(int id) const
    {
        for (int r = 0; r < data.orders->recordCount(); ++r)
            if (data.orders->valueAt(r, 0).toInt() == id) return r;
        return -1;
    }
    // Texts of the first column of the nested view of a master row.
    QStringList nested(int id) const
    {
        QTableView* v = grid.detailView(rowOf(id));
        if (!v) return {"<none>"};
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r) out << v->model()->index(r, 0).data().toString();
        return out;
    }

    Orders data;
    vx::ui::DataGrid grid;
    vx::ui::DetailLevel* level = nullptr;
};

TEST_F(DetailTest, RowsForMatchOnTheKeysInTheDetailsOrder)
{
    // Order 1's lines are detail rows 0 and 2 (bolts, screws), in the lines table's order; order 2
    // has none.
    EXPECT_EQ(level->rowsFor(*data.orders, rowOf(1)), std::vector<int>({0, 2}));
    EXPECT_EQ(level->rowsFor(*data.orders, rowOf(2)), std::vector<int>{});
    data.addLine(2, "washers", 1);  // a new detail row is found at once
    // The appended washers line is row 3 and is found without any refresh, so rowsFor reads the
    // detail table on each call.
    EXPECT_EQ(level->rowsFor(*data.orders, rowOf(2)), std::vector<int>({3}));
}

TEST_F(DetailTest, ExpandAllShowsEachRowsDetailsAndCollapseAllHidesThem)
{
    grid.expandAll();
    // Three rows are expanded, one per order, beta included; beta's view exists but is empty.
    EXPECT_EQ(grid.expandedCount(), 3);
    EXPECT_EQ(nested(1), QStringList({"bolts", "screws"}));
    EXPECT_EQ(nested(2), QStringList());
    EXPECT_EQ(nested(3), QStringList({"nuts"}));
    const int base = grid.view()->verticalHeader()->defaultSectionSize();
    // An expanded row is taller than the default height, so its nested view fits below the first
    // line.
    EXPECT_GT(grid.view()->rowHeight(0), base);
    // The nested view lies under its master row's first line.
    QTableView* v = grid.detailView(rowOf(1));
    // The view's top is the master row's top plus one default row height plus a 2-pixel gap.
    EXPECT_EQ(v->geometry().top(), grid.view()->rowViewportPosition(0) + base + 2);

    grid.collapseAll();
    EXPECT_EQ(grid.expandedCount(), 0);
    EXPECT_EQ(nested(1), QStringList({"<none>"}));
    EXPECT_EQ(grid.view()->rowHeight(0), base);
}

TEST_F(DetailTest, TheUserExpandsWithTheRowIndicatorOrTheKeys)
{
    QHeaderView* vh = grid.view()->verticalHeader();
    // Returns the middle of a row's header cell, in header viewport coordinates.
    const auto middleOf = [vh](int section) {
        return QPoint(vh->width() / 2, vh->sectionViewportPosition(section) + vh->sectionSize(section) / 2);
    };
    // Section 2 is gamma's row. Clicking the indicator toggles expansion, so the second click
    // collapses it.
    QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, middleOf(2));
    EXPECT_TRUE(grid.isExpanded(rowOf(3)));
    EXPECT_EQ(nested(3), QStringList({"nuts"}));
    QTest::mouseClick(vh->viewport(), Qt::LeftButton, {}, middleOf(2));
    EXPECT_FALSE(grid.isExpanded(rowOf(3)));

    data.orders->moveTo(rowOf(1));
    grid.view()->setFocus();
    // Plus only expands and Minus only collapses, so a second Plus leaves the row expanded.
    QTest::keyClick(grid.view(), Qt::Key_Plus);
    EXPECT_TRUE(grid.isExpanded(rowOf(1)));
    QTest::keyClick(grid.view(), Qt::Key_Plus);  // stays expanded
    EXPECT_TRUE(grid.isExpanded(rowOf(1)));
    QTest::keyClick(grid.view(), Qt::Key_Minus);
    EXPECT_FALSE(grid.isExpanded(rowOf(1)));
}

TEST_F(DetailTest, ExpansionFollowsTheRowThroughFilterAndDetailChanges)
{
    grid.setExpanded(rowOf(3), true);
    // Filtering the name column on "gam" leaves gamma as the only shown row. Its expansion follows
    // the dataset row to shown row 0.
    grid.setFilterText(0, "gam");  // gamma is now the first shown row
    QCoreApplication::processEvents();
    EXPECT_EQ(nested(3), QStringList({"nuts"}));
    EXPECT_EQ(grid.view()->rowViewportPosition(0), 0);
    EXPECT_GT(grid.view()->rowHeight(0), grid.view()->verticalHeader()->defaultSectionSize());

    // A line added under an expanded order appears in its open view after events are processed.
    data.addLine(3, "pins", 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(nested(3), QStringList({"nuts", "pins"}));

    // Once gamma is filtered out, its view is removed but the row stays marked expanded, and the
    // row now at the top has the default height.
    grid.setFilterText(0, "alp");  // gamma filtered out: no view, expansion kept
    QCoreApplication::processEvents();
    EXPECT_EQ(nested(3), QStringList({"<none>"}));
    EXPECT_TRUE(grid.isExpanded(rowOf(3)));
    EXPECT_EQ(grid.view()->rowHeight(0), grid.view()->verticalHeader()->defaultSectionSize());
}

TEST_F(DetailTest, ReadingTheMasterRowsAgainCollapsesEverything)
{
    grid.expandAll();
    // Refreshing the master dataset drops every expansion and every nested view.
    data.orders->refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.expandedCount(), 0);
    EXPECT_EQ(nested(1), QStringList({"<none>"}));
}

TEST_F(DetailTest, GroupedMasterRowsKeepTheirNestedRows)
{
    grid.addColumn("ok", "Ok");
    // Grouping by ok yields five shown rows when everything is expanded: two group headers and
    // three orders.
    grid.addGroupColumn("ok");
    grid.expandAll();  // groups and master rows
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.shownRowCount(), 5);  // False: beta; True: alpha, gamma
    EXPECT_EQ(nested(1), QStringList({"bolts", "screws"}));
    EXPECT_EQ(nested(3), QStringList({"nuts"}));
    const int base = grid.view()->verticalHeader()->defaultSectionSize();
    // shownRow and datasetRow map between grid rows and dataset rows; alpha's grid row is shifted
    // down by the group rows above it.
    const int alpha = grid.shownRow(rowOf(1));
    EXPECT_EQ(grid.datasetRow(alpha), rowOf(1));
    EXPECT_EQ(grid.detailView(rowOf(1))->geometry().top(), grid.view()->rowViewportPosition(alpha) + base + 2);
    EXPECT_EQ(grid.view()->rowHeight(0), base);  // a group row is no master row

    // A collapsed group hides its master rows with their nested views; they
    // come back expanded.
    const int trueGroup = grid.rowOrder()->groupOfRow(alpha - 1);
    ASSERT_GE(trueGroup, 0);
    grid.rowOrder()->setGroupExpanded(trueGroup, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(nested(1), QStringList({"<none>"}));
    EXPECT_TRUE(grid.isExpanded(rowOf(1)));
    grid.rowOrder()->setGroupExpanded(trueGroup, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(nested(1), QStringList({"bolts", "screws"}));

    grid.collapseAll();
    // collapseAll closes the groups too, so only the two headers remain shown.
    EXPECT_EQ(grid.shownRowCount(), 2);
    EXPECT_EQ(grid.expandedCount(), 0);
}

}  // namespace
