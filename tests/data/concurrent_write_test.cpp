// Two users on one row: a save or a delete writes only while what it depends
// on is still what this dataset read; otherwise nothing is written, the edit
// stays, and the user is told in Romanian.
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include <QDateTime>

#include "other_user.h"
#include "pg_fixture.h"
#include "platform/core/error.h"
#include "platform/data/dataset.h"

using namespace vx::data;

// Lets gtest print a QString in failure messages as quoted text. It is declared next to QString so
// that argument lookup finds it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using vx::test::kChangedOnDelete;
using vx::test::kChangedOnSave;

// The dataset runs on the fixture's connection con, and other is a separate session standing in
// for a second user who changes the same rows.
class ConcurrentWrite : public vxtest::PgTest {
protected:
    void SetUp() override
    {
        PgTest::SetUp();
        // When the base fixture already failed fatally there is no usable database, so setup stops
        // here.
        if (HasFatalFailure()) return;
        other = vxtest::scratchConnection("conOther");  // the other user, a connection of its own
        other->exec("drop table if exists shared_row");
        // The columns cover the kinds a stale-value comparison could get wrong: NULL text,
        // numeric(18,4), a float8 that is not exactly 0.3, a timestamp with microseconds, and a
        // boolean.
        other->exec(
            "create table shared_row (id int primary key, name varchar(20), note text, qty numeric(18,4),"
            " weight float8, seen timestamp, flag boolean)");
        other->exec(
            "insert into shared_row values (1, 'citit', null, 1.2345, 0.30000000000000004,"
            " '2026-03-04 05:06:07.123456', false), (2, 'al doilea', 'n2', 2, 2, null, true)");
        ds.setConnection(con.get());
        ds.setSql("select id, name, note, qty, weight, seen, flag from shared_row order by id");
        ds.addField("id", FieldType::Integer, {.required = true});
        ds.addField("name", FieldType::String, {.size = 20});
        ds.addField("note");
        ds.addField("qty", FieldType::Float);
        ds.addField("weight", FieldType::Float);
        ds.addField("seen", FieldType::DateTime);
        ds.addField("flag", FieldType::Boolean);
        // Writes go to shared_row, and id is the key that picks out the row to update or delete.
        ds.setUpdateTable("shared_row", {"id"});
        ds.open();
    }

    // Row 1 as the table first held it (a case may have changed, re-keyed or
    // deleted it), read by the dataset and current.
    void rowOneAsRead()
    {
        // Removing id 9 too undoes a re-key left by an earlier case, so only the original row 1 is
        // inserted.
        other->exec("delete from shared_row where id in (1, 9)");
        other->exec(
            "insert into shared_row values (1, 'citit', null, 1.2345, 0.30000000000000004,"
            " '2026-03-04 05:06:07.123456', false)");
        // The refresh makes the dataset's copy of row 1 match the restored row; otherwise later
        // saves would be compared against an older read.
        ds.refresh();
        ds.first();
    }

    QString row(int id)
    {
        // Flattens the row into one "|"-joined line, with NULL shown as "-" and "none" when no row
        // has that id. numeric prints with four decimals (7.5 gives 7.5000), float8 in shortest
        // form, and boolean as t or f.
        const Result r = other->exec(
            QString("select coalesce((select concat_ws('|', id, coalesce(name, '-'), coalesce(note, '-'), qty, weight,"
                    " coalesce(seen::text, '-'), flag) from shared_row where id = %1), 'none')")
                .arg(id));
        return QString::fromUtf8(r.rawAt(0, 0));
    }

    // Returns the message of a vx::Error thrown by f, or empty text when nothing is thrown; other
    // exceptions pass through.
    static QString errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const vx::Error& e) {
            return e.message();
        }
        return {};
    }

    std::unique_ptr<Connection> other;
    Dataset ds{"dsShared"};
};

TEST_F(ConcurrentWrite, ASaveWritesOnlyWhileTheColumnsItChangesAreAsRead)
{
    struct Case {
        const char* name;
        const char* otherUser;  // what the other user saves meanwhile (empty: nothing)
        const char* field;      // what this user changes
        QVariant mine;
        bool saved;
        const char* after;  // row 1 (or the re-keyed row) in the database afterwards
    };
    const QString orig = "1|citit|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f";
    // A save is refused when the column being changed no longer holds what was read. That includes
    // NULL becoming a value or the reverse, numeric 1.2345 becoming 1.2346, float
    // 0.30000000000000004 becoming 0.3, and a one-microsecond timestamp change. A change by the
    // other user to a different column does not block the save, and both changes end up in the
    // row.
    const Case cases[] = {
        {"nobody else", "", "name", "al meu", true,
         "1|al meu|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"same column changed", "update shared_row set name = 'al lui' where id = 1", "name", "al meu", false,
         "1|al lui|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"other column changed: both kept", "update shared_row set note = 'a lui' where id = 1", "name", "al meu", true,
         "1|al meu|a lui|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"row deleted", "delete from shared_row where id = 1", "name", "al meu", false, "none"},
        {"row re-keyed", "update shared_row set id = 9 where id = 1", "name", "al meu", false,
         "9|citit|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"NULL read, still NULL", "update shared_row set name = 'al lui' where id = 1", "note", "nota mea", true,
         "1|al lui|nota mea|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"NULL read, now a value", "update shared_row set note = 'a lui' where id = 1", "note", "nota mea", false,
         "1|citit|a lui|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"value read, now NULL", "update shared_row set name = null where id = 1", "name", "al meu", false,
         "1|-|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"numeric as read", "", "qty", 7.5, true, "1|citit|-|7.5000|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"numeric changed", "update shared_row set qty = 1.2346 where id = 1", "qty", 7.5, false,
         "1|citit|-|1.2346|0.30000000000000004|2026-03-04 05:06:07.123456|f"},
        {"float as read", "", "weight", 0.5, true, "1|citit|-|1.2345|0.5|2026-03-04 05:06:07.123456|f"},
        {"float changed in its last digit", "update shared_row set weight = 0.3 where id = 1", "weight", 0.5, false,
         "1|citit|-|1.2345|0.3|2026-03-04 05:06:07.123456|f"},
        {"time stamp as read", "", "seen", QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)), true,
         "1|citit|-|1.2345|0.30000000000000004|2026-05-06 07:08:09|f"},
        {"time stamp changed by a microsecond",
         "update shared_row set seen = '2026-03-04 05:06:07.123457' where id = 1", "seen",
         QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)), false,
         "1|citit|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123457|f"},
        {"boolean changed", "update shared_row set flag = true where id = 1", "flag", true, false,
         "1|citit|-|1.2345|0.30000000000000004|2026-03-04 05:06:07.123456|t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rowOneAsRead();
        ASSERT_EQ(row(1), orig);
        ds.edit();
        ds[c.field].setValue(c.mine);
        // The value as the field holds it after its own conversion, kept to check that it survives
        // a refused save.
        const QVariant typed = ds[c.field].value();
        // An empty statement means the other user does nothing in this case.
        if (*c.otherUser) other->exec(c.otherUser);
        const QString error = errorOf([&] { ds.post(); });
        if (c.saved) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(ds.state(), DatasetState::Browse);
        } else {
            EXPECT_EQ(error, kChangedOnSave);
            EXPECT_EQ(ds.state(), DatasetState::Edit) << "the edit stays";
            EXPECT_EQ(ds[c.field].value(), typed) << "the user's value stays on screen";
            // Cancelling returns the dataset to browsing, so the next case starts from a clean
            // read.
            ds.cancel();
        }
        // In the re-keyed case row 1 is gone and the row survives under id 9.
        const QString now = row(1) != "none" ? row(1) : row(9);
        EXPECT_EQ(now, QString(c.after));
    }
    EXPECT_EQ(row(2), "2|al doilea|n2|2.0000|2|-|t") << "no other row is touched";
}

TEST_F(ConcurrentWrite, ADeleteRemovesOnlyTheRowAsRead)
{
    struct Case {
        const char* name;
        const char* otherUser;
        bool deleted;
        bool left;  // the row (perhaps re-keyed) is still in the table
    };
    // Unlike a save, a delete is refused when any column has changed, even by one microsecond. A
    // write that sets columns to their own values still lets the delete through, because values
    // are compared, not whether the row was written. A row someone else already deleted is
    // reported the same way as a changed one.
    const Case cases[] = {
        {"nobody else", "", true, false},
        {"a column changed", "update shared_row set note = 'a lui' where id = 1", false, true},
        {"a time stamp changed by a microsecond", "update shared_row set seen = seen + interval '1 microsecond'", false,
         true},
        {"already deleted", "delete from shared_row where id = 1", false, false},
        {"re-keyed", "update shared_row set id = 9 where id = 1", false, true},
        {"a row saved back unchanged", "update shared_row set name = name, qty = qty, weight = weight where id = 1",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rowOneAsRead();
        if (*c.otherUser) other->exec(c.otherUser);
        const QString error = errorOf([&] { ds.deleteRecord(); });
        EXPECT_EQ(error, c.deleted ? QString() : kChangedOnDelete);
        // Two rows were read, so a delete that goes through leaves one row in the dataset.
        EXPECT_EQ(ds.recordCount(), c.deleted ? 1 : 2) << "a refused delete keeps the row on screen";
        EXPECT_EQ(row(1) != "none" || row(9) != "none", c.left);
    }
    EXPECT_EQ(row(2), "2|al doilea|n2|2.0000|2|-|t");
}

}  // namespace
