// Query datasets against a real server: declared fields, parameters,
// generated writes, refresh, master-detail and the append-only action log.
#include <gtest/gtest.h>

#include <functional>

#include "pg_fixture.h"
#include "platform/core/error.h"
#include "platform/data/dataset.h"

using namespace vx::data;

namespace {

// Runs f and passes only if it throws a vx::Error whose message begins with start. A call that
// returns normally is recorded as a failure without stopping the test. Exceptions of other types
// propagate.
void expectError(const std::function<void()>& f, const QString& start)
{
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << start.toStdString();
    } catch (const vx::Error& e) {
        EXPECT_TRUE(e.message().startsWith(start)) << e.what();
    }
}

// Each test starts from freshly recreated doc, decl and act tables. There are three documents and
// four declarations, three of which belong to document 1. act starts empty.
class DatasetDb : public vxtest::PgTest {
protected:
    void SetUp() override
    {
        PgTest::SetUp();
        // If the base setup failed, the table scripts are skipped, so the test stops on that
        // failure rather than on SQL errors.
        if (HasFatalFailure())
            return;
        // The drop comes first so each test sees the same rows whatever an earlier test wrote.
        for (const char* s : {
                 "drop table if exists decl, doc, act",
                 "create table doc (data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,"
                 " partener text, primary key (data_doc, tip_doc, nr_doc))",
                 "create table decl (data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,"
                 " scv int not null, nr_auto text, obs varchar(200) default 'implicit', decl_post_avarie varchar(1),"
                 " primary key (data_doc, tip_doc, nr_doc, scv))",
                 "create table act (data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,"
                 " scv int not null, cand timestamp default clock_timestamp(), actiune varchar(37) not null,"
                 " stare varchar(37), suma numeric(18,2), fisier bytea)",
                 "insert into doc values ('2026-01-10', 'AVZ_C', '1', 'P1'), ('2026-01-11', 'AVZ_C', '2', 'P2'),"
                 " ('2026-01-12', 'FactCI', '3', 'P3')",
                 "insert into decl (data_doc, tip_doc, nr_doc, scv, nr_auto) values"
                 " ('2026-01-10', 'AVZ_C', '1', 1, 'B-01'), ('2026-01-10', 'AVZ_C', '1', 2, 'B-02'),"
                 " ('2026-01-10', 'AVZ_C', '1', 3, 'B-03'), ('2026-01-11', 'AVZ_C', '2', 1, 'CJ-01')",
             })
            vxtest::runSql(s);
    }

    // Returns the first column of the first row as text. It checks what the server actually
    // stored, bypassing the dataset under test.
    QString one(const QString& sql) { return QString::fromUtf8(con->exec(sql).rawAt(0, 0)); }

    // The declarations of one document, as the workspace declares them.
    void setUpDecl(Dataset& d)
    {
        d.setConnection(con.get());
        // nr_act and da_nu_post_avarie_anaf are computed by the query, not taken from decl. The
        // three named parameters are filled either by openDoc1 or by a master link.
        d.setSql("select d.*, (select count(*) from act a where a.nr_doc = d.nr_doc)::int as nr_act,\n"
                 "       coalesce(d.decl_post_avarie = 'D', false) as da_nu_post_avarie_anaf\n"
                 "from decl d\n"
                 "where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc\n"
                 "order by d.scv");
        d.addField("data_doc", FieldType::Date, {.required = true});
        d.addField("tip_doc", FieldType::String, {.size = 7, .required = true});
        d.addField("nr_doc", FieldType::String, {.size = 15, .required = true});
        d.addField("scv", FieldType::Integer, {.required = true});
        d.addField("nr_auto");
        d.addField("obs", FieldType::String, {.size = 200});
        d.addField("decl_post_avarie", FieldType::String, {.size = 1});
        // Declared read-only because its value comes only from the query's subselect.
        d.addField("nr_act", FieldType::Integer, {.readOnly = true});
        d.addField("da_nu_post_avarie_anaf", FieldType::Boolean);
        // Writes go to decl, and rows are identified by the four primary key columns.
        d.setUpdateTable("decl", {"data_doc", "tip_doc", "nr_doc", "scv"});
    }

    void openDoc1(Dataset& d)
    {
        // Parameter names match regardless of case: DATA_DOC, Tip_Doc and nr_doc each bind the
        // lowercase name used in the SQL.
        d.paramByName("DATA_DOC").setDate(QDate(2026, 1, 10));
        d.paramByName("Tip_Doc").setString("AVZ_C");
        d.paramByName("nr_doc").setString("1");
        // With these values the dataset holds document 1's three declarations, scv 1 to 3 in that
        // order.
        d.open();
    }

    // The dataset shared by the tests; setUpDecl gives it its query, fields and update table.
    Dataset decl{"dsAnafETransp"};
};

TEST_F(DatasetDb, OpenFailsOnAMissingDeclaredFieldAndHidesUndeclaredColumns)
{
    Dataset ds("dsDoc");
    ds.setConnection(con.get());
    ds.setSql("select data_doc, tip_doc, nr_doc, partener from doc order by nr_doc");
    ds.addField("NR_DOC");  // column names match without regard to case
    ds.addField("partener", FieldType::String, {.size = 100});
    ds.open();
    // Only the two declared fields exist, although four columns are selected.
    EXPECT_EQ(ds.fieldCount(), 2);
    EXPECT_EQ(ds.findField("data_doc"), nullptr);
    // The query orders by nr_doc, so the first row is document "1".
    EXPECT_EQ(ds["nr_doc"].asString(), "1");
    ds.close();

    ds.addField("lipsa", FieldType::Integer);
    // The field can be added while closed; the next open checks it against the query's columns and
    // fails.
    expectError([&] { ds.open(); }, "Campul \"lipsa\" nu exista.");
    EXPECT_FALSE(ds.isActive());
    // After the failed open, field access throws as it does on any closed dataset.
    expectError([&] { ds["partener"].asString(); }, "Cannot perform this operation on a closed dataset");
}

// Each value is read as the declared field type, even when the server's column type differs, as
// with the text 't' read as Boolean.
TEST_F(DatasetDb, ReadsValuesByTheDeclaredTypeGuidedByTheColumnType)
{
    // Fixes the session time zone so the timestamptz check is deterministic: 04:05:06.5 UTC is
    // 06:05:06.5 in Bucharest in February (UTC+2).
    con->exec("set timezone to 'Europe/Bucharest'");
    Dataset ds("dsTypes");
    ds.setConnection(con.get());
    ds.setSql("select true as b, 't'::text as b_txt, 12.50::numeric(18,2) as n, 3.00::numeric as n_int,"
              " '\\x00ff27'::bytea as y, date '2026-02-03' as d, timestamp '2026-02-03 04:05:06.000007' as ts,"
              " timestamptz '2026-02-03 04:05:06.5+00' as tz, 'ab'::char(5) as c, 9000000000::bigint as big,"
              " null::int as nul");
    // Name and type pairs, added in the same order as the SELECT columns, so field indexes follow
    // column positions.
    const struct {
        const char* name;
        FieldType type;
    } fields[] = {{"b", FieldType::Boolean}, {"b_txt", FieldType::Boolean}, {"n", FieldType::Float},
                  {"n_int", FieldType::Integer}, {"y", FieldType::Bytes}, {"d", FieldType::Date},
                  {"ts", FieldType::DateTime}, {"tz", FieldType::DateTime}, {"c", FieldType::String},
                  {"big", FieldType::LargeInt}, {"nul", FieldType::Integer}};
    for (const auto& f : fields)
        ds.addField(f.name, f.type);
    ds.open();
    EXPECT_EQ(ds["b"].value(), QVariant(true));
    EXPECT_EQ(ds["b_txt"].value(), QVariant(true));
    EXPECT_EQ(ds["n"].value(), QVariant(12.5));
    // numeric 3.00 read as an Integer field gives the int 3.
    EXPECT_EQ(ds["n_int"].value(), QVariant(3));
    // The expected bytes start with a zero byte, so the length 3 is passed explicitly.
    EXPECT_EQ(ds["y"].value().toByteArray(), QByteArray("\x00\xff'", 3));
    EXPECT_EQ(ds["d"].asDate(), QDate(2026, 2, 3));
    // Microseconds survive the read, printed with six fractional digits.
    EXPECT_EQ(ds["ts"].asTimestamp().toString(), "2026-02-03 04:05:06.000007");
    EXPECT_EQ(ds["tz"].asTimestamp().toString(), "2026-02-03 06:05:06.500000");  // wall clock of the session
    EXPECT_EQ(ds["c"].asString(), "ab");
    EXPECT_EQ(ds["big"].asLargeInt(), 9000000000LL);
    // A null integer reports isNull, and asInteger returns 0 for it.
    EXPECT_TRUE(ds["nul"].isNull());
    EXPECT_EQ(ds["nul"].asInteger(), 0);
    // rawTextAt returns the server's text form by row and column index; true arrives as "t".
    EXPECT_EQ(ds.rawTextAt(0, 0), "t");
    EXPECT_EQ(ds.rawTextAt(0, ds["c"].index()), "ab");
    // The same bytes without a copy, for filtering many rows.
    QByteArrayView bytes;
    ASSERT_TRUE(ds.rawBytesAt(0, ds["c"].index(), bytes));
    EXPECT_EQ(bytes, "ab");
    ASSERT_TRUE(ds.rawBytesAt(0, ds["nul"].index(), bytes));
    // For a null the call still returns true, with an empty view.
    EXPECT_TRUE(bytes.isEmpty());
    // Row 1 does not exist in a one-row result, so the call returns false.
    EXPECT_FALSE(ds.rawBytesAt(1, 0, bytes));
    // Display text is day.month.year and drops the fractional seconds.
    EXPECT_EQ(ds.displayTextAt(0, ds["ts"].index()), "03.02.2026 04:05:06");
}

// With no declared fields, open makes one field per column, with a type derived from the column
// type.
TEST_F(DatasetDb, WithoutDeclaredFieldsEveryColumnIsAFieldUntilClosed)
{
    Dataset ds("dsAny");
    ds.setConnection(con.get());
    // Ordering by scv, nr_doc with limit 1 picks scv 1 of document 1, whose nr_auto is B-01.
    ds.setSql("select scv, nr_auto, data_doc from decl order by scv, nr_doc limit 1");
    ds.open();
    ASSERT_EQ(ds.fieldCount(), 3);
    EXPECT_EQ(ds["scv"].type(), FieldType::Integer);
    EXPECT_EQ(ds["data_doc"].type(), FieldType::Date);
    EXPECT_EQ(ds["nr_auto"].asString(), "B-01");
    ds.close();
    // The generated fields are removed on close, so the next open builds them again.
    EXPECT_EQ(ds.fieldCount(), 0);
}

TEST_F(DatasetDb, InsertWritesOnlyWhatWasSetAndReadsTheStoredRowBack)
{
    setUpDecl(decl);
    openDoc1(decl);
    // The three declarations of document 1 from the fixture.
    EXPECT_EQ(decl.recordCount(), 3);
    decl.append();
    decl["data_doc"].setDate(QDate(2026, 1, 10));
    decl["tip_doc"].setString("AVZ_C");
    decl["nr_doc"].setString("1");
    // scv 4 is the next free key in document 1.
    decl["scv"].setInteger(4);
    decl["da_nu_post_avarie_anaf"].setBoolean(true);  // derived: never written
    // The insert names only the fields set above, so obs takes the column default. The stored row
    // is then read back into the dataset.
    decl.post();
    EXPECT_EQ(decl["obs"].asString(), "implicit");  // the database's default, read back
    // nr_auto was never set and has no default.
    EXPECT_TRUE(decl["nr_auto"].isNull());
    // The derived field keeps the value set locally, although it was not written.
    EXPECT_TRUE(decl["da_nu_post_avarie_anaf"].asBoolean());
    EXPECT_EQ(one("select count(*) from decl where nr_doc = '1' and scv = 4 and obs = 'implicit'"), "1");

    // After the insert the current row is still the new scv 4 row.
    decl.edit();
    decl["nr_auto"].setString("AG-99");
    decl["obs"].setString(QString(250, 'x'));  // cut to the field's size
    decl["scv"].setInteger(7);                 // the key itself may change
    decl.post();
    // The 250 characters were stored as 200, the declared size, under the new key 7.
    EXPECT_EQ(one("select nr_auto || ' ' || length(obs) from decl where nr_doc = '1' and scv = 7"), "AG-99 200");
    // The update located the row by its old key 4, so nothing is left under that key.
    EXPECT_EQ(one("select count(*) from decl where nr_doc = '1' and scv = 4"), "0");

    decl.first();
    decl.deleteRecord();
    // first() selected scv 1, so scv 1 is the row deleted.
    EXPECT_EQ(one("select string_agg(scv::text, ',' order by scv) from decl where nr_doc = '1'"), "2,3,7");
    // After a delete, the row that moved into the position becomes current.
    EXPECT_EQ(decl["scv"].asInteger(), 2);
}

TEST_F(DatasetDb, PostChecksRequiredFieldsAndAFailedPostKeepsTheEdit)
{
    setUpDecl(decl);
    openDoc1(decl);
    decl.append();
    decl["data_doc"].setDate(QDate(2026, 1, 10));
    decl["tip_doc"].setString("AVZ_C");
    decl["nr_doc"].setString("1");
    // The required check fails before any write, because scv was never set.
    expectError([&] { decl.post(); }, "Campul \"scv\" trebuie completat.");
    decl["scv"].setInteger(2);  // already there
    decl["nr_auto"].setString("MINE");
    // scv 2 already exists in document 1, so the server's unique violation is passed through with
    // its own message text.
    expectError([&] { decl.post(); }, "ERROR:  duplicate key value violates unique constraint");
    // The failed post stays in Insert and keeps the typed values, so only the key needs
    // correcting.
    EXPECT_EQ(decl.state(), DatasetState::Insert);
    EXPECT_EQ(decl["nr_auto"].asString(), "MINE");
    decl["scv"].setInteger(9);
    // scv 9 is free, so the same pending row now posts.
    decl.post();
    EXPECT_EQ(one("select nr_auto from decl where nr_doc = '1' and scv = 9"), "MINE");

    // A row deleted by someone else cannot be updated; the edit stays.
    decl.first();
    // Another connection removes scv 1, the current row, behind the dataset's back.
    vxtest::runSql("delete from decl where nr_doc = '1' and scv = 1");
    decl.edit();
    decl["nr_auto"].setString("LATE");
    // The update matches no row, and post reports this as a change by another user instead of
    // succeeding.
    expectError([&] { decl.post(); }, "Alt utilizator a modificat sau a sters acest rand intre timp");
    EXPECT_EQ(decl.state(), DatasetState::Edit);
    // cancel restores the values read earlier, so nr_auto reads B-01 again although the row is
    // gone.
    decl.cancel();
    EXPECT_EQ(decl["nr_auto"].asString(), "B-01");
}

TEST_F(DatasetDb, RefreshSavesAChangedEditAbandonsAnUnchangedOneAndKeepsTheRow)
{
    setUpDecl(decl);
    openDoc1(decl);
    int scrolls = 0;
    // Counts afterScroll calls to show that refresh announces no move when it finds the same row
    // again.
    decl.afterScroll = [&](Dataset&) { ++scrolls; };
    // Row 1 is scv 2. The counter is reset after this move, so only refresh's calls are counted.
    decl.moveTo(1);
    scrolls = 0;
    decl.edit();
    decl["nr_auto"].setString("B-22");
    // The new scv 0 row sorts first, shifting the edited row from position 1 to 2.
    vxtest::runSql("insert into decl (data_doc, tip_doc, nr_doc, scv) values ('2026-01-10', 'AVZ_C', '1', 0)");
    // Refresh posts the changed edit (B-22) first, then reruns the query and finds the row again
    // by its key.
    decl.refresh();
    EXPECT_EQ(decl.state(), DatasetState::Browse);
    EXPECT_EQ(one("select nr_auto from decl where nr_doc = '1' and scv = 2"), "B-22");
    EXPECT_EQ(decl.recordCount(), 4);
    EXPECT_EQ(decl.recNo(), 2);  // found again by its key, one row lower now
    EXPECT_EQ(decl["scv"].asInteger(), 2);
    EXPECT_EQ(scrolls, 0);

    decl.edit();
    vxtest::runSql("update decl set nr_auto = 'OTHER' where nr_doc = '1' and scv = 2");
    // No field was changed in this edit, so refresh drops it instead of posting it.
    decl.refresh();  // nothing changed here: no write over the other user's value
    EXPECT_EQ(decl.state(), DatasetState::Browse);
    EXPECT_EQ(decl["nr_auto"].asString(), "OTHER");

    // The current row gone: the position stays and the move is announced.
    vxtest::runSql("delete from decl where nr_doc = '1' and scv = 2");
    // Position 2 held scv 2, which is gone. The same position now holds scv 3, and afterScroll
    // fires once.
    decl.refresh();
    EXPECT_EQ(decl.recNo(), 2);
    EXPECT_EQ(decl["scv"].asInteger(), 3);
    EXPECT_EQ(scrolls, 1);
}

TEST_F(DatasetDb, DetailFollowsTheMastersCurrentRowAndTakesItsKeyOnInsert)
{
    Dataset doc("dsDocETransport");
    doc.setConnection(con.get());
    // All three documents fall on or after the start date, so the master opens with three rows
    // ordered by nr_doc.
    doc.setSql("select data_doc, tip_doc, nr_doc, partener from doc where data_doc >= :pDataIncep order by nr_doc");
    doc.addField("data_doc", FieldType::Date);
    doc.addField("tip_doc", FieldType::String, {.size = 7});
    doc.addField("nr_doc", FieldType::String, {.size = 15});
    doc.paramByName("pDataIncep").setDate(QDate(2026, 1, 1));
    setUpDecl(decl);
    // Links doc's three key fields to decl's, so the detail's query takes its parameters from the
    // master's current row.
    decl.setMaster(&doc, {{"data_doc", "data_doc", "anaf_e_transp.data_doc"},
                          {"tip_doc", "tip_doc", "anaf_e_transp.tip_doc"},
                          {"nr_doc", "nr_doc", "anaf_e_transp.nr_doc"}});
    QStringList seenOnNewRecord;
    // Runs after the master key has been copied into the new row. The count already includes that
    // row, so in an empty detail it gives scv 0 + 1 = 1.
    decl.onNewRecord = [&](Dataset& d) {
        seenOnNewRecord << d["nr_doc"].asString();
        d["scv"].setInteger(d.recordCount());
    };

    // Opens with no rows while the master is closed.
    decl.open();  // master closed: no rows
    EXPECT_EQ(decl.recordCount(), 0);
    doc.open();
    // Opening the master reloads the detail for document 1, which has three declarations.
    EXPECT_EQ(decl.recordCount(), 3);
    doc.next();
    // Moving the master to document 2 reloads the detail, which now has one row.
    EXPECT_EQ(decl.recordCount(), 1);
    EXPECT_EQ(decl["nr_auto"].asString(), "CJ-01");
    doc.next();
    // Document 3 has no declarations.
    EXPECT_EQ(decl.recordCount(), 0);

    decl.append();
    // The new row's key comes from the master's current row, document 3 of 2026-01-12.
    EXPECT_EQ(decl["data_doc"].asDate(), QDate(2026, 1, 12));
    EXPECT_EQ(decl["tip_doc"].asString(), "FactCI");
    EXPECT_EQ(seenOnNewRecord, QStringList({"3"}));
    EXPECT_EQ(decl["scv"].asInteger(), 1);
    decl["nr_auto"].setString("NEW");
    // The detail is then reloaded for document 1.
    doc.first();  // the changed detail row is saved before the master moves
    EXPECT_EQ(one("select nr_auto from decl where nr_doc = '3' and scv = 1 and tip_doc = 'FactCI'"), "NEW");
    // Document 1's three declarations again.
    EXPECT_EQ(decl.recordCount(), 3);

    doc.paramByName("pDataIncep").setDate(QDate(2030, 1, 1));
    // With the later start date the master has no rows; the detail is emptied but stays open.
    doc.refresh();  // master empty: detail empty
    EXPECT_EQ(decl.recordCount(), 0);
    EXPECT_TRUE(decl.isActive());
    // Closing the master empties the detail without closing it.
    doc.close();
    EXPECT_TRUE(decl.isActive());
    EXPECT_EQ(decl.recordCount(), 0);
}

// One scenario for a table whose update key is not unique: the change applied to the row at
// position 2, and the expected table as serial_no:obs pairs.
struct DuplicateKeyCase {
    const char* name;
    std::function<void(Dataset&)> change;  // on the second row
    const char* rows;                      // the table afterwards
};

TEST_F(DatasetDb, EditingOrDeletingARowWhoseKeyIsNotUniqueTouchesThatRowOnly)
{
    const DuplicateKeyCase cases[] = {
        {"delete", [](Dataset& d) { d.deleteRecord(); }, "A01:x,DUP01:a"},
        {"edit the key",
         [](Dataset& d) {
             d.edit();
             d["serial_no"].setString("DUP02");
             d.post();
         },
         "A01:x,DUP01:a,DUP02:b"},
        {"edit another column",
         [](Dataset& d) {
             d.edit();
             d["obs"].setString("c");
             d.post();
         },
         "A01:x,DUP01:a,DUP01:c"},
    };
    // certif is rebuilt for each case so the cases don't see each other's writes. serial_no is
    // indexed but not unique, so DUP01 appears twice.
    for (const DuplicateKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* sql : {"drop table if exists certif",
                                "create table certif (serial_no varchar(100) not null, obs text)",
                                "create index certif_serial on certif (serial_no)",
                                "insert into certif values ('DUP01', 'a'), ('DUP01', 'b'), ('A01', 'x')"})
            vxtest::runSql(sql);
        Dataset d("dsDigitalCertif");
        d.setConnection(con.get());
        // The ordering puts A01:x, DUP01:a and DUP01:b at positions 0, 1 and 2.
        d.setSql("select * from certif order by serial_no, obs");
        d.addField("serial_no", FieldType::String, {.size = 100, .required = true});
        d.addField("obs");
        // The key serial_no alone does not single out a row here; the expected results require
        // that only the current row be touched.
        d.setUpdateTable("certif", {"serial_no"});
        d.open();
        d.moveTo(2);
        ASSERT_EQ(d["obs"].asString(), "b");
        c.change(d);
        // In every case DUP01:a is unchanged.
        EXPECT_EQ(one("select string_agg(serial_no || ':' || obs, ',' order by serial_no, obs) from certif"), c.rows);
    }

    // Another user changed the row meanwhile: the delete finds it no more and
    // says so, and the row stays, in the table and in the dataset.
    {
        for (const char* sql : {"drop table if exists certif",
                                "create table certif (serial_no varchar(100) not null, obs text)",
                                "insert into certif values ('DUP01', 'a'), ('DUP01', 'b')"})
            vxtest::runSql(sql);
        Dataset d("dsDigitalCertif");
        d.setConnection(con.get());
        d.setSql("select * from certif order by obs");
        d.addField("serial_no", FieldType::String, {.size = 100, .required = true});
        d.addField("obs");
        d.setUpdateTable("certif", {"serial_no"});
        d.open();
        d.moveTo(1);
        // The row read as DUP01:b no longer exists with those values.
        vxtest::runSql("update certif set obs = 'schimbat' where obs = 'b'");
        // The delete throws, and the dataset keeps both rows.
        EXPECT_THROW(d.deleteRecord(), vx::Error);
        EXPECT_EQ(d.recordCount(), 2);
        EXPECT_EQ(one("select string_agg(obs, ',' order by obs) from certif"), "a,schimbat");
    }

    // Two rows alike in everything the dataset reads: one of them goes.
    for (const char* sql : {"drop table if exists certif",
                            "create table certif (serial_no varchar(100) not null, obs text)",
                            "insert into certif values ('DUP01', 'a'), ('DUP01', 'a')"})
        vxtest::runSql(sql);
    Dataset d("dsDigitalCertif");
    d.setConnection(con.get());
    // Only serial_no is read, so the two rows look identical to the dataset.
    d.setSql("select serial_no from certif");
    d.addField("serial_no", FieldType::String, {.size = 100, .required = true});
    d.setUpdateTable("certif", {"serial_no"});
    d.open();
    d.edit();
    d["serial_no"].setString("NOU");
    // Only one of the two identical rows becomes NOU.
    d.post();
    EXPECT_EQ(one("select string_agg(serial_no, ',' order by serial_no) from certif"), "DUP01,NOU");
    // The current row is still the edited NOU row, so it is the one deleted and one DUP01 remains.
    d.deleteRecord();
    EXPECT_EQ(one("select string_agg(serial_no, ',' order by serial_no) from certif"), "DUP01");
}

// Two rows with one key that differ in one column only, of any type: editing
// or deleting one leaves the other as it was.
TEST_F(DatasetDb, RowsWithOneKeyAreToldApartByAColumnOfAnyType)
{
    // A column type and two values of it; the second, the row changed,
    // sorts after the first as text.
    struct Alike {
        const char* type;
        const char* values[2];
    };
    // Each pair differs only in v, some only in the last digit or microsecond, so v must be
    // compared exactly to tell the rows apart.
    const Alike cases[] = {
        {"numeric(18,2)", {"15241577.12", "15241577.13"}},
        {"numeric(20,2)", {"123456789012345678.91", "223456789012345678.92"}},  // more digits than a double holds
        {"double precision", {"0.1", "0.30000000000000004"}},
        {"real", {"1.5", "2.5"}},
        {"timestamptz", {"2026-01-10 10:00:00.123456+00", "2026-01-10 10:00:00.123457+00"}},
        {"timestamp", {"2026-01-10 10:00:00.5", "2026-01-10 10:00:00.6"}},
        {"time", {"10:00:00", "11:00:00"}},
        {"interval", {"1 day", "2 days"}},
        {"json", {"{\"a\": 1}", "{\"a\": 2}"}},
        {"bytea", {"\\x01", "\\x02"}},
    };
    // Both changes are applied, in turn, to the row at position 1.
    const std::pair<const char*, std::function<void(Dataset&)>> changes[] = {
        {"edit",
         [](Dataset& d) {
             d.edit();
             d["obs"].setString("schimbat");
             d.post();
         }},
        {"delete", [](Dataset& d) { d.deleteRecord(); }},
    };
    for (const Alike& c : cases) {
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(c.type) + " " + what);
            vxtest::runSql("drop table if exists alike");
            vxtest::runSql(QString("create table alike (serial_no varchar(100) not null, v %1, obs text)").arg(c.type));
            vxtest::runSql(
                QString("insert into alike values ('K', '%1', 'a'), ('K', '%2', 'a')").arg(c.values[0], c.values[1]));
            // The server computes the expected texts in the same v::text order the dataset uses,
            // so the expectations don't depend on how the client formats v.
            const QString kept = one("select v::text || ':a' from alike order by v::text limit 1");
            const QString changed = one("select v::text || ':schimbat' from alike order by v::text desc limit 1");
            Dataset d("dsAlike");
            d.setConnection(con.get());
            // No fields are declared, so every column, v included, becomes a field. Row 1 holds
            // the second value.
            d.setSql("select * from alike order by v::text");
            // Both rows have serial_no 'K', so the key alone matches both.
            d.setUpdateTable("alike", {"serial_no"});
            d.open();
            d.moveTo(1);
            change(d);
            // After an edit, both rows remain and the second reads schimbat; after a delete, only
            // the first remains.
            EXPECT_EQ(one("select string_agg(v::text || ':' || obs, ',' order by v::text) from alike"),
                      QString(what) == "edit" ? kept + "," + changed : kept);
        }
    }
}

TEST_F(DatasetDb, ActionLogAppendsWithoutFetchingAndFindsTheRowByItsMicrosecondTimestamp)
{
    // An existing row, to show that an open with fetching turned off reads nothing.
    vxtest::runSql("insert into act (data_doc, tip_doc, nr_doc, scv, actiune) values ('2026-01-01', 'X', '0', 1, 'old')");
    Dataset log("dsAnafETranspActiuni");
    log.setConnection(con.get());
    // The SQL ends with a line comment and a semicolon.
    log.setSql("select *\nfrom act -- the whole log\n;");
    for (const char* c : {"data_doc", "tip_doc", "nr_doc", "scv", "cand", "actiune", "stare", "suma", "fisier"}) {
        FieldDef d;
        // Field names carry a prefix, while column holds the query's column name, so fields are
        // looked up by the prefixed name.
        d.name = QString("dsAnafETranspActiuni") + c;
        d.column = c;
        d.type = QString(c) == "data_doc" ? FieldType::Date
                 : QString(c) == "scv"    ? FieldType::Integer
                 : QString(c) == "cand"   ? FieldType::DateTime
                 : QString(c) == "suma"   ? FieldType::Float
                 : QString(c) == "fisier" ? FieldType::Bytes
                                          : FieldType::String;
        // cand is not required, because the server fills it from its clock_timestamp default.
        d.required = QStringList({"data_doc", "tip_doc", "nr_doc", "actiune", "scv"}).contains(c);
        log.addField(d);
    }
    log.setUpdateTable("act", {});
    // Open reads no rows, but appended rows are still kept in the dataset.
    log.setFetchNone(true);
    log.open();
    EXPECT_EQ(log.recordCount(), 0);  // the table has a row; none is read

    const QByteArray bytes("\x00\x01'\xff;", 5);
    Timestamp cands[2];
    for (int i = 0; i < 2; ++i) {
        log.append();
        log["dsAnafETranspActiunidata_doc"].setDate(QDate(2026, 1, 10));
        log["dsAnafETranspActiunitip_doc"].setString("AVZ_C");
        log["dsAnafETranspActiuninr_doc"].setString("1");
        log["dsAnafETranspActiuniscv"].setInteger(1);
        log["dsAnafETranspActiuniactiune"].setString(i == 0 ? "notificare" : "corectie");
        // numeric(18,2) keeps two decimals; after the post the field reads back 1234.57.
        log["dsAnafETranspActiunisuma"].setValue(1234.565);
        log["dsAnafETranspActiunifisier"].setValue(bytes);
        log.post();
        // The server-filled cand is read back into the dataset after each insert.
        cands[i] = log["dsAnafETranspActiunicand"].asTimestamp();
        ASSERT_TRUE(cands[i].isValid());
    }
    EXPECT_EQ(log.recordCount(), 2);
    EXPECT_NE(cands[0], cands[1]);
    // Checked against the server's own text, to the microsecond.
    EXPECT_EQ(cands[1].toString(), one("select to_char(max(cand), 'YYYY-MM-DD HH24:MI:SS.US') from act"));
    EXPECT_EQ(log["dsAnafETranspActiunifisier"].value().toByteArray(), bytes);
    EXPECT_EQ(log["dsAnafETranspActiunisuma"].asFloat(), 1234.57);

    // Runs a parameterised command without a result set; execute returns the number of rows
    // affected.
    Statement upd("updateEtranspActiuneStare");
    upd.setConnection(con.get());
    upd.setSql("update act set\n stare = :pStare\nwhere data_doc = :pDataDoc\n  and tip_doc = :pTipDoc\n"
               "  and nr_doc = :pNrDoc\n  and scv = :pScv\n  and cand = :pCand\n;");
    upd.paramByName("pStare").setString("ok");
    // The date column is matched by a datetime at UTC midnight on 2026-01-10.
    upd.paramByName("pDataDoc").setDateTime(QDateTime(QDate(2026, 1, 10), QTime(0, 0), Qt::UTC));
    upd.paramByName("pTipDoc").setString("AVZ_C");
    upd.paramByName("pNrDoc").setString("1");
    upd.paramByName("pScv").setInteger(1);
    upd.paramByName("pCand").setTimestamp(cands[0]);
    // One row matches, since the read-back cand carries full microsecond precision.
    EXPECT_EQ(upd.execute(), 1);
    EXPECT_EQ(one("select string_agg(coalesce(stare, '-'), ',' order by cand) from act where nr_doc = '1'"), "ok,-");
    // One microsecond later matches no row, so the match is exact.
    upd.paramByName("pCand").setTimestamp(Timestamp::fromMicroseconds(cands[0].microseconds() + 1));
    EXPECT_EQ(upd.execute(), 0);

    // The columns are still checked although nothing is fetched.
    log.close();
    FieldDef extra;
    extra.name = "lipsa";
    log.addField(extra);
    // Fetching is off, yet open still checks the declared fields against the query's columns.
    expectError([&] { log.open(); }, "Campul \"lipsa\" nu exista.");
}

}  // namespace
