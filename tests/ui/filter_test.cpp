// The grid's row filter: case-insensitive "contains" per column, all columns
// together, over the rows of the dataset, kept right while rows change.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filtermodel.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::MemTable;

namespace {

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        const QVariantList rows[] = {
            {"Ana Pop", 30, 10.5, QDate(1990, 1, 2), true, "A"},
            {"ȘTEFAN Ionescu", 41, 20.0, QDate(1980, 5, 6), false, "B"},
            {"Ioana", 25, 30.0, QDate(2001, 12, 31), true, "A"},
            {"Dan Ștefănescu", 52, QVariant(), QVariant(), QVariant(), "C"},
            {"BANANA", 33, 1.25, QDate(1991, 3, 4), false, "B"},
        };
        for (const QVariantList& r : rows) addRow(*t, r);
        model.setDataset(t.get());
        model.addColumn("name");
        model.addColumn("age");
        model.addColumn("amount", {}, 0, ColumnOptions{"#,##0.00"});
        model.addColumn("born");
        model.addColumn("grp");
        filter.setSourceModel(&model);
    }
    QStringList shown() const
    {
        QStringList out;
        for (int r = 0; r < filter.rowCount(); ++r) out << filter.index(r, 0).data().toString();
        return out;
    }
    // What the filter must show, computed plainly from the dataset.
    QStringList expected(const QStringList& needles) const
    {
        QStringList out;
        for (int r = 0; r < t->recordCount(); ++r) {
            bool all = true;
            for (int c = 0; c < needles.size(); ++c)
                all = all && (needles[c].isEmpty() || model.cellText(r, c).contains(needles[c], Qt::CaseInsensitive));
            if (all) out << model.cellText(r, 0);
        }
        return out;
    }

    std::unique_ptr<MemTable> t;
    DatasetModel model;
    FilterModel filter;
};

TEST_F(FilterTest, ContainsWithoutRegardToCaseAndAllColumnsTogether)
{
    struct Case {
        QStringList needles;  // per column: name, age, amount, born, grp
        QStringList names;
    };
    const std::vector<Case> cases = {
        {{"an"}, {"Ana Pop", "ȘTEFAN Ionescu", "Ioana", "Dan Ștefănescu", "BANANA"}},
        {{"ANA"}, {"Ana Pop", "Ioana", "BANANA"}},
        {{"ștef"}, {"ȘTEFAN Ionescu", "Dan Ștefănescu"}},  // Romanian letters fold too
        {{"stef"}, {}},                                    // but keep their accents
        {{"an", "3"}, {"Ana Pop", "BANANA"}},              // both columns must match
        {{"", "", "1,2"}, {}},                             // no row with 1,2 in its display text
        {{"", "", ".50"}, {"Ana Pop"}},                    // the display text, as shown
        {{"", "", "", "31.12", ""}, {"Ioana"}},            // dates as shown (dd.mm.yyyy)
        {{"", "", "", "", "b"}, {"ȘTEFAN Ionescu", "BANANA"}},
        {{"zzz"}, {}},
        {{""}, {"Ana Pop", "ȘTEFAN Ionescu", "Ioana", "Dan Ștefănescu", "BANANA"}},
    };
    for (const Case& c : cases) {
        filter.clearFilter();
        for (int col = 0; col < c.needles.size(); ++col) filter.setFilterText(col, c.needles[col]);
        EXPECT_EQ(shown(), expected(c.needles)) << c.needles.join("|").toStdString();
        if (c.needles.join("") != "31.12")  // the date column's display mask is the data layer's
            EXPECT_EQ(shown(), c.names) << c.needles.join("|").toStdString();
    }
}

TEST_F(FilterTest, TypingAndDeletingLettersGivesTheSameRowsAsAFreshFilter)
{
    ModelCheck check(&filter);
    const QStringList typed = {"a", "an", "ana", "an", "a", "", "i", "io", "ion", "io"};
    for (const QString& text : typed) {
        filter.setFilterText(0, text);
        EXPECT_EQ(shown(), expected({text})) << text.toStdString();
    }
}

TEST_F(FilterTest, MapsShownRowsToDatasetRowsBothWays)
{
    filter.setFilterText(0, "an");
    filter.setFilterText(4, "b");
    ASSERT_EQ(shown(), QStringList({"ȘTEFAN Ionescu", "BANANA"}));
    EXPECT_EQ(filter.sourceRow(0), 1);
    EXPECT_EQ(filter.sourceRow(1), 4);
    EXPECT_EQ(filter.sourceRow(2), -1);
    EXPECT_EQ(filter.proxyRow(4), 1);
    EXPECT_EQ(filter.proxyRow(0), -1);
    EXPECT_EQ(filter.mapToSource(filter.index(1, 2)), model.index(4, 2));
}

TEST_F(FilterTest, FollowsRowChangesWhileFiltered)
{
    ModelCheck check(&filter);
    filter.setFilterText(0, "an");
    ASSERT_EQ(shown().size(), 5);
    filter.setFilterText(0, "ana");
    ASSERT_EQ(shown(), QStringList({"Ana Pop", "Ioana", "BANANA"}));

    // A new row stays in sight while it is entered, whatever it holds.
    t->append();
    EXPECT_EQ(shown(), QStringList({"Ana Pop", "Ioana", "BANANA", ""}));
    t->fieldByName("name").setValue("Zoe");
    t->post();
    EXPECT_EQ(shown(), QStringList({"Ana Pop", "Ioana", "BANANA", "Zoe"}));

    // A changed row stays until the filter changes; the next keystroke
    // re-checks every row, even one that only narrows the filter.
    t->moveTo(2);
    t->edit();
    t->fieldByName("name").setValue("Maria");
    t->post();
    EXPECT_EQ(shown(), QStringList({"Ana Pop", "Maria", "BANANA", "Zoe"}));
    t->moveTo(1);
    t->edit();
    t->fieldByName("name").setValue("Stefana");
    t->post();
    filter.setFilterText(0, "ANA ");
    EXPECT_EQ(shown(), expected({"ANA "}));
    filter.setFilterText(0, "ana");
    EXPECT_EQ(shown(), expected({"ana"}));
    EXPECT_EQ(shown(), QStringList({"Ana Pop", "Stefana", "BANANA"}));

    // Deleting a shown row and one that is filtered out.
    t->moveTo(0);
    t->deleteRecord();
    EXPECT_EQ(shown(), QStringList({"Stefana", "BANANA"}));
    t->moveTo(t->recordCount() - 1);  // "Zoe", filtered out
    t->deleteRecord();
    EXPECT_EQ(shown(), QStringList({"Stefana", "BANANA"}));
    EXPECT_EQ(filter.sourceRow(1), 3);

    // A re-read applies the filter to the rows read.
    t->refresh();
    EXPECT_EQ(shown(), QStringList({"Stefana", "BANANA"}));
    t->close();
    EXPECT_EQ(filter.rowCount(), 0);
    t->open();
    addRow(*t, {"Anabela"});
    addRow(*t, {"Radu"});
    EXPECT_EQ(shown(), QStringList({"Anabela", "Radu"}));  // added rows stay in sight
    filter.setFilterText(0, "anab");
    EXPECT_EQ(shown(), QStringList({"Anabela"}));
    filter.clearFilter();
    EXPECT_FALSE(filter.isFiltered());
    EXPECT_EQ(shown(), QStringList({"Anabela", "Radu"}));
}

TEST(FilterLarge, HundredThousandRowsKeepTheRightCount)
{
    vx::data::MemTable t("dsBig");
    t.addField("code", vx::data::FieldType::String, {.size = 20});
    t.addField("n", vx::data::FieldType::Integer);
    t.open();
    t.disableControls();
    const int n = 100000;
    for (int i = 0; i < n; ++i) addRow(t, {QStringLiteral("Cod-%1").arg(i, 6, 10, QLatin1Char('0')), i % 7});
    t.enableControls();
    DatasetModel model;
    model.setDataset(&t);
    model.addColumn("code");
    model.addColumn("n");
    FilterModel filter;
    filter.setSourceModel(&model);

    auto count = [&](const QString& code, const QString& num) {
        int c = 0;
        for (int i = 0; i < n; ++i) {
            const QString s = QStringLiteral("cod-%1").arg(i, 6, 10, QLatin1Char('0'));
            if (s.contains(code.toLower()) && QString::number(i % 7).contains(num)) ++c;
        }
        return c;
    };
    const std::pair<QString, QString> steps[] = {
        {"1", ""}, {"12", ""}, {"123", ""}, {"12", ""}, {"COD-09", ""}, {"COD-09", "3"}, {"", "6"}, {"", ""},
    };
    for (const auto& [code, num] : steps) {
        filter.setFilterText(0, code);
        filter.setFilterText(1, num);
        EXPECT_EQ(filter.rowCount(), count(code, num)) << code.toStdString() << "|" << num.toStdString();
    }
}

// Enough rows for a column's texts to be read and searched in several parts
// at once, texts folding beyond ASCII among them; each filter is typed right
// after new data arrived, on a sorted grid.
TEST(FilterLarge, FilterTypedRightAfterNewDataShowsExactlyTheMatchingRows)
{
    vx::data::MemTable t("dsMany");
    t.addField("name", vx::data::FieldType::String, {.size = 30});
    t.addField("amount", vx::data::FieldType::Float);
    t.open();
    static const char* names[] = {"Făgăraș Marfă", "ȘTEFAN Trans", "Alfa SRL", "ştefan Ionescu", "Dunărea"};
    int added = 0;
    auto addRows = [&](int n) {  // as a new search brings them: one reset
        t.disableControls();
        for (int i = added; i < added + n; ++i)
            addRow(t, {QStringLiteral("%1 %2").arg(QString::fromUtf8(names[i % 5])).arg(i % 313), i * 1.25 - 900});
        added += n;
        t.enableControls();
    };
    addRows(60001);
    DataGrid grid;
    grid.setDataset(&t);
    grid.addColumn("name");
    grid.addColumn("amount", {}, 0, ColumnOptions{"#,##0.00"});
    grid.sortBy("amount", Qt::DescendingOrder);
    const DatasetModel& model = *grid.filterModel()->datasetModel();

    struct Step {
        int column;
        QString text;
        int newRows;  // arriving right before the keystroke
    };
    const Step steps[] = {
        {0, "ș", 0},      {0, "ștefan TRANS 1", 0}, {1, "1,2", 0}, {0, "", 7},      {1, "-", 0},
        {1, "", 0},       {0, "MARFĂ 3", 3000}, {0, "marfă 31", 0}, {1, "2,5", 0}, {0, "xyz", 0},
    };
    QStringList needles = {QString(), QString()};
    for (const Step& s : steps) {
        if (s.newRows) addRows(s.newRows);
        grid.setFilterText(s.column, s.text);
        needles[s.column] = s.text;
        std::vector<int> want;
        for (int r = 0; r < t.recordCount(); ++r) {
            bool all = true;
            for (int c = 0; c < 2; ++c)
                all = all && model.cellText(r, c).contains(needles[c], Qt::CaseInsensitive);
            if (all) want.push_back(r);
        }
        const QString what = needles.join('|');
        ASSERT_EQ(grid.shownRowCount(), int(want.size())) << what.toStdString();
        std::vector<int> got;
        for (int i = 0; i < grid.shownRowCount(); ++i) got.push_back(grid.datasetRow(i));
        for (size_t i = 1; i < got.size(); ++i)
            ASSERT_GE(t.valueAt(got[i - 1], 1).toDouble(), t.valueAt(got[i], 1).toDouble()) << what.toStdString();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << what.toStdString();
    }
}

}  // namespace
