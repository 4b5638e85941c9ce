// The dataset's navigation, editing, events and signals, on a memory table
// (no server needed).
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/core/error.h"
#include "platform/data/dataset.h"

using namespace vx::data;

namespace {

// Unlike the server tests, the whole message must match, not just its start.
void expectError(const std::function<void()>& f, const QString& message)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << message.toStdString();
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), message);
    }
}

// The fields are a 10-character string, a required integer and a read-only string.
class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.addField("mesaje", FieldType::String, {.size = 10});
        t.addField("n", FieldType::Integer, {.required = true});
        t.addField("calc", FieldType::String, {.readOnly = true});
    }
    // Appends and posts one row, leaving it current.
    void add(const QString& text, int n)
    {
        t.append();
        t["mesaje"].setString(text);
        t["n"].setInteger(n);
        t.post();
    }
    // Column 0 of every row, read by index without moving the current row.
    QStringList texts()
    {
        QStringList out;
        for (int r = 0; r < t.recordCount(); ++r)
            out << t.valueAt(r, 0).toString();
        return out;
    }
    MemTable t{"dsListaMsj"};
};

TEST_F(MemTableTest, ClosedTableRefusesNavigationFieldAccessAndEditing)
{
    const QString closed = "Cannot perform this operation on a closed dataset";
    expectError([&] { t.first(); }, closed);
    expectError([&] { t.next(); }, closed);
    expectError([&] { t.moveTo(0); }, closed);
    expectError([&] { t["mesaje"].value(); }, closed);
    expectError([&] { t["mesaje"].setString("x"); }, closed);
    expectError([&] { t.edit(); }, closed);
    expectError([&] { t.append(); }, closed);
    expectError([&] { t.post(); }, closed);
    expectError([&] { t.refresh(); }, closed);
    // recordCount answers on a closed table, with 0.
    EXPECT_EQ(t.recordCount(), 0);
    // Looking up an unknown field fails the same way, open or closed.
    expectError([&] { t.fieldByName("nope"); }, "Campul \"nope\" nu exista.");
}

TEST_F(MemTableTest, AppendPostKeepsRowsAndCloseEmptiesThem)
{
    t.open();
    EXPECT_TRUE(t.isEmpty());
    // An open, empty table is at eof.
    EXPECT_TRUE(t.eof());
    add("a", 1);
    add("b", 2);
    add("c", 3);
    EXPECT_EQ(texts(), QStringList({"a", "b", "c"}));
    t.first();
    QStringList seen;
    while (!t.eof()) {
        seen << t["mesaje"].asString();
        t.next();
    }
    EXPECT_EQ(seen, texts());
    t.close();
    // Close discards the rows, so reopening starts empty.
    t.open();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(MemTableTest, WritingNeedsEditModeAndRespectsSizeReadOnlyAndRequired)
{
    t.open();
    add("a", 1);
    // A write in browse mode is refused until edit or append.
    expectError([&] { t["mesaje"].setString("x"); }, "Setul de date nu este in modificare sau adaugare.");
    t.edit();
    // The 13 characters are cut to the field's size of 10.
    t["mesaje"].setString("0123456789abc");
    EXPECT_EQ(t["mesaje"].asString(), "0123456789");
    expectError([&] { t["calc"].setString("x"); }, "Campul \"calc\" nu se poate modifica.");
    t["n"].clear();
    expectError([&] { t.post(); }, "Campul \"n\" trebuie completat.");
    EXPECT_EQ(t.state(), DatasetState::Edit);  // the user's values stay for correction
    EXPECT_EQ(t["mesaje"].asString(), "0123456789");
    // The text "5" is converted for the integer field.
    t["n"].setString("5");
    t.post();
    EXPECT_EQ(t["n"].asInteger(), 5);
    EXPECT_EQ(t.state(), DatasetState::Browse);
}

TEST_F(MemTableTest, EditOnEmptyTableStartsNewRow)
{
    t.open();
    t.edit();
    // Editing with no rows starts a new row instead, counted at once.
    EXPECT_EQ(t.state(), DatasetState::Insert);
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(MemTableTest, CancelRestoresValuesAndDropsNewRow)
{
    t.open();
    add("a", 1);
    add("b", 2);
    t.first();
    t.edit();
    t["mesaje"].setString("changed");
    t.cancel();
    EXPECT_EQ(t["mesaje"].asString(), "a");
    t.insert();  // before the current row
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t.recordCount(), 3);
    // Cancel removes the inserted row and returns to "a" at position 0.
    t.cancel();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t["mesaje"].asString(), "a");
}

TEST_F(MemTableTest, MovingAwayPostsChangedRowAndAbandonsUntouchedNewRow)
{
    t.open();
    add("a", 1);
    add("b", 2);
    add("c", 3);
    t.first();
    t.edit();
    t["mesaje"].setString("A");
    // Moving away posts the changed row first.
    t.next();
    EXPECT_EQ(t.state(), DatasetState::Browse);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(texts(), QStringList({"A", "b", "c"}));

    // A new row inserted at 1 and left untouched vanishes; the target row is still "c".
    t.insert();
    EXPECT_EQ(texts(), QStringList({"A", "", "b", "c"}));
    // Index 3 of the four rows is "c". Once the untouched new row is dropped, "c" sits at index 2.
    t.moveTo(3);
    EXPECT_EQ(texts(), QStringList({"A", "b", "c"}));
    EXPECT_EQ(t["mesaje"].asString(), "c");
}

TEST_F(MemTableTest, DeleteRemovesCurrentRowAndKeepsPosition)
{
    t.open();
    add("a", 1);
    add("b", 2);
    add("c", 3);
    t.moveTo(1);
    t.deleteRecord();
    EXPECT_EQ(texts(), QStringList({"a", "c"}));
    // After a delete the following row becomes current.
    EXPECT_EQ(t["mesaje"].asString(), "c");
    t.deleteRecord();
    // Deleting the last row makes the previous row current.
    EXPECT_EQ(t["mesaje"].asString(), "a");
    t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    expectError([&] { t.deleteRecord(); }, "Operatia nu se poate face: setul de date nu are inregistrari.");
}

TEST_F(MemTableTest, LocateFindsByConvertedValues)
{
    t.open();
    add("a", 1);
    add("b", 2);
    // The text "2" is converted to the integer type of n before comparing.
    EXPECT_TRUE(t.locate({"n"}, {QString("2")}));
    EXPECT_EQ(t["mesaje"].asString(), "b");
    EXPECT_FALSE(t.locate({"mesaje", "n"}, {QString("a"), 2}));
    // A failed locate keeps the position.
    EXPECT_EQ(t.recNo(), 1);
}

TEST_F(MemTableTest, InsertEventsRunInOrderAndNewRowDefaultsAreNoChange)
{
    t.open();
    QStringList log;
    t.beforeInsert = [&](Dataset&) { log << "beforeInsert"; };
    t.onNewRecord = [&](Dataset& d) {
        log << "onNewRecord";
        // The count already includes the new row, so n becomes 1.
        d["n"].setInteger(d.recordCount());
    };
    t.afterInsert = [&](Dataset&) { log << "afterInsert"; };
    t.afterScroll = [&](Dataset&) { log << "afterScroll"; };
    t.beforePost = [&](Dataset&) { log << "beforePost"; };
    t.afterPost = [&](Dataset&) { log << "afterPost"; };
    t["mesaje"].onChange = [&](Field& f) { log << "onChange " + f.asString(); };
    t.append();
    // Values set in onNewRecord do not mark the row modified.
    EXPECT_FALSE(t.isModified());
    t["mesaje"].setString("x");
    EXPECT_TRUE(t.isModified());
    t.post();
    EXPECT_EQ(log, QStringList({"beforeInsert", "onNewRecord", "afterInsert", "afterScroll", "onChange x",
                                "beforePost", "afterPost"}));
    EXPECT_EQ(t["n"].asInteger(), 1);

    // A failing new-row handler starts no row.
    t.onNewRecord = [](Dataset&) { throw vx::Error("Completati tara partenerului"); };
    expectError([&] { t.append(); }, "Completati tara partenerului");
    EXPECT_EQ(t.state(), DatasetState::Browse);
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(MemTableTest, SignalsFollowChangesAndWaitWhileControlsAreDisabled)
{
    QStringList log;
    QObject::connect(&t, &Dataset::reset, [&] { log << "reset"; });
    QObject::connect(&t, &Dataset::rowInserted, [&](int r) { log << QString("inserted %1").arg(r); });
    QObject::connect(&t, &Dataset::rowChanged, [&](int r) { log << QString("changed %1").arg(r); });
    QObject::connect(&t, &Dataset::rowRemoved, [&](int r) { log << QString("removed %1").arg(r); });
    QObject::connect(&t, &Dataset::currentChanged, [&](int r) { log << QString("current %1").arg(r); });
    QObject::connect(&t, &Dataset::fieldChanged, [&](int r, int f) { log << QString("field %1 %2").arg(r).arg(f); });
    QObject::connect(&t, &Dataset::stateChanged, [&](DatasetState s) { log << QString("state %1").arg(int(s)); });
    t.open();
    // 1 is the state after open, and -1 the current row of an empty table.
    EXPECT_EQ(log, QStringList({"reset", "state 1", "current -1"}));
    log.clear();
    t.append();
    t["mesaje"].setString("a");
    t["n"].setInteger(1);
    t.post();
    // 3 is the state while appending. The field and row changes follow each write and the post.
    EXPECT_EQ(log, QStringList({"inserted 0", "state 3", "current 0", "field 0 0", "field 0 1", "state 1",
                                "changed 0"}));
    log.clear();

    int scrolls = 0;
    t.afterScroll = [&](Dataset&) { ++scrolls; };
    t.disableControls();
    // Disabling nests: two calls need two enableControls before signals flow again.
    t.disableControls();
    add("b", 2);
    add("c", 3);
    t.first();
    t.enableControls();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(scrolls, 3);  // events still run
    t.enableControls();
    // The last enable sends a single reset, the state and the current row, in place of the held
    // changes.
    EXPECT_EQ(log, QStringList({"reset", "state 1", "current 0"}));
    log.clear();
    t.deleteRecord();
    EXPECT_EQ(log, QStringList({"removed 0", "current 0"}));
}

TEST_F(MemTableTest, FirstAndLastAlwaysScrollNextAtEndDoesNot)
{
    t.open();
    add("a", 1);
    add("b", 2);
    int scrolls = 0;
    t.afterScroll = [&](Dataset&) { ++scrolls; };
    t.first();
    // first() scrolls even when already on the first row.
    t.first();
    EXPECT_EQ(scrolls, 2);
    EXPECT_TRUE(t.bof());
    t.last();
    EXPECT_EQ(scrolls, 3);
    t.next();
    // next on the last row only sets eof, with no scroll.
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(scrolls, 3);
    t.prior();
    EXPECT_EQ(t.recNo(), 0);
    // The first prior moved to row 0 and scrolled; this one only sets bof.
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(scrolls, 4);
}

TEST(MemTableDefaults, ReadOnlyTableRefusesEditing)
{
    // A table built without a name.
    MemTable t;
    t.addField("a");
    t.setReadOnly(true);
    t.open();
    expectError([&] { t.append(); }, "Setul de date este doar pentru citire si nu se poate modifica.");
    expectError([&] { t.edit(); }, "Setul de date este doar pentru citire si nu se poate modifica.");
}

// What an editor bound to the table still holds (a lookup's typed text) is
// asked for before the row is saved, checked or left, and is saved with it.
TEST_F(MemTableTest, EditorsHandOverWhatTheyHoldBeforeARowIsSavedCheckedOrLeft)
{
    t.open();
    add("a", 1);
    add("b", 2);
    struct Case {
        const char* path;
        std::function<void()> run;
        QStringList stored;  // the texts of both rows afterwards
    };
    const Case cases[] = {
        {"post", [this] { t.post(); }, {"a", "typed"}},
        {"checkBrowseMode", [this] { t.checkBrowseMode(); }, {"a", "typed"}},
        {"moving to another row", [this] { t.first(); }, {"a", "typed"}},
        {"a new row", [this] { t.append(); }, {"a", "typed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case rebuilds two rows; "b", the last appended, is current.
        t.close();
        t.open();
        add("a", 1);
        add("b", 2);
        // An editor holding "typed" for the current row, as a lookup does:
        // it writes it (entering edit mode) when asked, once.
        int asked = 0;
        QString held = "typed";
        // Acts as an editor: the first request enters edit and writes held, and std::exchange
        // empties held, so later requests change nothing.
        const QMetaObject::Connection editor = QObject::connect(&t, &Dataset::typingRequested, [&] {
            ++asked;
            if (held.isEmpty()) return;
            t.edit();
            t["mesaje"].setString(std::exchange(held, QString()));
        });
        ASSERT_EQ(t.state(), DatasetState::Browse);
        c.run();
        QObject::disconnect(editor);
        // The "a new row" path leaves an inserted row open; cancelling it leaves only the stored
        // rows to compare.
        if (t.state() == DatasetState::Insert) t.cancel();
        // In every path "typed" was saved into row b.
        EXPECT_EQ(texts(), c.stored);
        EXPECT_FALSE(t.isEditing());
        EXPECT_GE(asked, 1);
    }

    // Without a current row there is nothing to hand over: an editor's write
    // would start a row of its own.
    t.close();
    t.open();
    int asked = 0;
    const QMetaObject::Connection editor = QObject::connect(&t, &Dataset::typingRequested, [&] { ++asked; });
    t.append();
    // The table had no current row, so append makes no request.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(t.recordCount(), 1);
    // An editor's write that posts or moves asks no second round.
    t["mesaje"].setString("x");
    t["n"].setInteger(3);
    QObject::disconnect(editor);
    // This editor posts from inside the request.
    QObject::connect(&t, &Dataset::typingRequested, [&] {
        ++asked;
        t.post();
    });
    t.post();
    // The post made by the editor raises no second request.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(texts(), QStringList{"x"});
}

}  // namespace
