// The dataset model: a view of the dataset's own rows that follows its
// signals, with the columns' captions, formats, alignment, check boxes and
// write-through editing.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/ui/datasetmodel.h"
#include "platform/ui/messagebox.h"

using namespace vx::ui;
using namespace vx::ui::test;
using vx::data::MemTable;

namespace {

// Fixture: three rows of the people table, a model with four declared columns, and a ModelCheck
// built on that model.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = people();
        addRow(*t, {"Ana", 30, 1234.5, QDate(1990, 1, 2), true, "A"});
        addRow(*t, {"Bogdan", 41, 10.0, QDate(1980, 5, 6), false, "B"});
        // The third row leaves three fields null; the null-amount check reads this row.
        addRow(*t, {"Cristi", 25, QVariant(), QVariant(), QVariant(), "A"});
        // The dataset is on row 0 before the model attaches, which the row-indicator test relies
        // on.
        t->first();
        model.setDataset(t.get());
        model.addColumn("name", "Nume");
        model.addColumn("age");
        // The amount column gets the caption "Suma" and the number format "#,##0.00".
        model.addColumn("amount", "Suma", 0, ColumnOptions{"#,##0.00"});
        model.addColumn("active");
        check = std::make_unique<ModelCheck>(&model);
    }
    // Shown text of column 0 (name) for each model row.
    QStringList shownNames() const
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.index(r, 0).data().toString();
        return out;
    }

    std::unique_ptr<MemTable> t;
    DatasetModel model;
    std::unique_ptr<ModelCheck> check;
};

TEST_F(ModelTest, FollowsEveryChangeOfTheDataset)
{
    // The cases run in order on one table, each starting from the state the previous one left, so
    // the expected names build on each other.
    struct Case {
        const char* what;
        std::function<void(MemTable&)> change;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"append", [](MemTable& d) { addRow(d, {"Dan"}); }, {"Ana", "Bogdan", "Cristi", "Dan"}},
        {"insert before the second row",
         [](MemTable& d) {
             // Inserting at row 1 places Xenia before Bogdan.
             d.moveTo(1);
             d.insert();
             d["name"].setValue("Xenia");
             d.post();
         },
         {"Ana", "Xenia", "Bogdan", "Cristi", "Dan"}},
        {"edit buffer shows before post",
         [](MemTable& d) {
             // After that insert, row 2 is Bogdan; the unposted edit already shows as "Bogdana".
             d.moveTo(2);
             d.edit();
             d["name"].setValue("Bogdana");
         },
         {"Ana", "Xenia", "Bogdana", "Cristi", "Dan"}},
        {"cancel restores", [](MemTable& d) { d.cancel(); }, {"Ana", "Xenia", "Bogdan", "Cristi", "Dan"}},
        {"new row then cancel",
         [](MemTable& d) {
             d.insert();
             d.cancel();
         },
         {"Ana", "Xenia", "Bogdan", "Cristi", "Dan"}},
        {"delete", [](MemTable& d) { d.first(), d.deleteRecord(); }, {"Xenia", "Bogdan", "Cristi", "Dan"}},
        {"delete the last row", [](MemTable& d) { d.last(), d.deleteRecord(); }, {"Xenia", "Bogdan", "Cristi"}},
        {"re-read", [](MemTable& d) { d.refresh(); }, {"Xenia", "Bogdan", "Cristi"}},
        {"changes while controls are disabled show after enabling",
         [](MemTable& d) {
             // Only the final state after enableControls is checked: Zoe appended, and Xenia, then
             // first, deleted.
             d.disableControls();
             addRow(d, {"Zoe"});
             d.first();
             d.deleteRecord();
             d.enableControls();
         },
         {"Bogdan", "Cristi", "Zoe"}},
        {"close", [](MemTable& d) { d.close(); }, {}},
        {"open again (empty)", [](MemTable& d) { d.open(); }, {}},
        {"first row of an empty table", [](MemTable& d) { addRow(d, {"Ion"}); }, {"Ion"}},
    };
    for (const Case& c : cases) {
        c.change(*t);
        EXPECT_EQ(shownNames(), c.names) << c.what;
        // A closed table shows zero rows; recordCount is only compared while the table is active.
        EXPECT_EQ(model.rowCount(), t->isActive() ? t->recordCount() : 0) << c.what;
    }
}

TEST_F(ModelTest, ColumnsShowCaptionsFormatsAlignmentAndCheckBoxes)
{
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Nume");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "age");  // the field's caption
    // 1234.5 in the format "#,##0.00" gives "1,234.50", while EditRole still gives the raw number.
    EXPECT_EQ(model.index(0, 2).data().toString(), "1,234.50");
    EXPECT_EQ(model.index(2, 2).data().toString(), "");  // null
    EXPECT_EQ(model.index(0, 2).data(Qt::EditRole).toDouble(), 1234.5);
    // Text is aligned left and numbers right.
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // The boolean column gives its value as a check state, no display text, and is user-checkable.
    EXPECT_EQ(model.index(0, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(model.index(1, 3).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(model.index(0, 3).data(Qt::DisplayRole).isValid());  // no "true" text beside the box
    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsUserCheckable);
    // columnIndex matches field names ignoring case and returns -1 for a field that has no column.
    EXPECT_EQ(model.columnIndex("AMOUNT"), 2);
    EXPECT_EQ(model.columnIndex("born"), -1);
    // Adding a column for a field the dataset lacks raises this error.
    expectError([&] { model.addColumn("nope"); }, "Campul \"nope\" nu exista.");
}

TEST_F(ModelTest, EditableUnlessTheGridColumnFieldOrDatasetIsReadOnly)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool editable;
    };
    const std::vector<Case> cases = {
        {"plain", [] {}, true},
        {"column read-only", [&] { model.column(0).setReadOnly(true); }, false},
        {"field read-only", [&] { t->fieldByName("name").setReadOnly(true); }, false},
        {"dataset read-only", [&] { t->setReadOnly(true); }, false},
        {"model read-only", [&] { model.setReadOnly(true); }, false},
    };
    // Each case first resets all four read-only flags, so only the one it sets is in force; any
    // one of them makes column 0 uneditable.
    for (const Case& c : cases) {
        model.column(0).setReadOnly(false);
        t->fieldByName("name").setReadOnly(false);
        t->setReadOnly(false);
        model.setReadOnly(false);
        c.setUp();
        EXPECT_EQ(bool(model.flags(model.index(0, 0)) & Qt::ItemIsEditable), c.editable) << c.what;
        EXPECT_EQ(model.isColumnEditable(0), c.editable) << c.what;
        // A refused setData must leave the data alone, as the check of the names after the loop
        // confirms.
        if (!c.editable) EXPECT_FALSE(model.setData(model.index(1, 0), "X")) << c.what;
    }
    EXPECT_EQ(column(*t, "name"), QStringList({"Ana", "Bogdan", "Cristi"}));
}

TEST_F(ModelTest, SetDataMovesToTheRowAndWritesThroughTheDataset)
{
    // setData on row 1 moves the dataset to row 1, starts Edit and writes the field without
    // posting.
    ASSERT_TRUE(model.setData(model.index(1, 0), "Bogdana"));
    EXPECT_EQ(t->recNo(), 1);
    EXPECT_EQ(t->state(), vx::data::DatasetState::Edit);
    EXPECT_EQ(t->fieldByName("name").asString(), "Bogdana");
    ASSERT_TRUE(model.setData(model.index(1, 1), "42"));  // text is converted to the field's type
    EXPECT_EQ(t->fieldByName("age").value(), QVariant(42));
    // Setting Checked through CheckStateRole writes true into the boolean field.
    ASSERT_TRUE(model.setData(model.index(1, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(t->fieldByName("active").asBoolean());
    t->post();
    EXPECT_EQ(column(*t, "name"), QStringList({"Ana", "Bogdana", "Cristi"}));

    // Moving away from an edited row posts it; a refused post is reported.
    t->fieldByName("name").setRequired(true);
    // Row 1 is already posted; this moves to row 0 and leaves its now-required name null in the
    // edit buffer.
    ASSERT_TRUE(model.setData(model.index(0, 0), QVariant()));
    MessageRecorder rec;
    // Moving to row 2 tries to post row 0, the required check refuses it, and setData returns
    // false; the error is recorded and the dataset stays on row 0, still editing.
    EXPECT_FALSE(model.setData(model.index(2, 0), "Cristina"));
    EXPECT_EQ(rec.errors(), QStringList({"Campul \"name\" trebuie completat."}));
    EXPECT_EQ(t->recNo(), 0);
    EXPECT_TRUE(t->isEditing());
}

TEST_F(ModelTest, RowIndicatorMarksTheCurrentRowAndItsState)
{
    // Vertical header text of each row.
    auto marks = [&] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.headerData(r, Qt::Vertical).toString();
        return out;
    };
    // Only the current row carries a mark.
    EXPECT_EQ(marks(), QStringList({"\u25B6", "", ""}));
    t->moveTo(2);
    EXPECT_EQ(marks(), QStringList({"", "", "\u25B6"}));
    t->edit();
    // In Edit the current row shows a different mark.
    EXPECT_EQ(marks(), QStringList({"", "", "\u270E"}));
    t->cancel();
    t->insert();
    // Inserting at row 2 adds a row there marked "*", which pushes Cristi to row 3.
    EXPECT_EQ(marks(), QStringList({"", "", "*", ""}));
}

// Without addColumn the model shows one column per visible field, so hiding born leaves 5; the
// first addColumn replaces them all, leaving 1.
TEST(ModelColumns, WithoutDeclaredColumnsEveryVisibleFieldIsShown)
{
    auto t = people();
    t->fieldByName("born").setVisible(false);
    DatasetModel m;
    m.setDataset(t.get());
    EXPECT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.columnIndex("born"), -1);
    m.addColumn("grp");  // declared columns replace the automatic ones
    EXPECT_EQ(m.columnCount(), 1);
}

}  // namespace
