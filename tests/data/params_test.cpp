/*
 * Checks the named-parameter layer. Params::parseFrom finds :name markers in SQL text and skips
 * those inside quoted strings, quoted identifiers, dollar-quoted bodies, comments and casts.
 * prepareSql rewrites each distinct name to a numbered $n placeholder. Names match regardless of
 * letter case, both on lookup and when a re-parse keeps the values of names that stay. The last
 * test fixes the text each QVariant type is sent as.
 */
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/data/params.h"

using namespace vx::data;

namespace {

// One table row: the SQL text, the names parseFrom should report, and the text prepareSql should
// make from the same SQL.
struct ParseCase {
    const char* sql;
    QStringList names;     // parameters found, in order
    const char* prepared;  // the text sent to the server
};

class ParamParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParamParsing, FindsOnlyRealParameters)
{
    // Both entry points run on the same text, so the found names and the placeholders must agree:
    // the n-th name in names becomes $n in prepared.
    const ParseCase& c = GetParam();
    Params p;
    p.parseFrom(c.sql);
    QStringList found;
    // Names are read back by index, so the order of first appearance is part of the check; a
    // repeat in another case adds no entry and keeps its first spelling.
    for (int i = 0; i < p.count(); ++i)
        found << p.at(i).name();
    EXPECT_EQ(found, c.names);
    EXPECT_EQ(prepareSql(c.sql).text, QString(c.prepared));
}

// The cases cover plain markers, case-folded repeats, strings with doubled quotes, E'' strings
// with backslash escapes, double-quoted identifiers, $$ and $tag$ bodies (an inner $$ does not end
// a $f$ body), line and nested block comments, :: casts and :=, $ inside identifiers, and a
// trailing semicolon.
INSTANTIATE_TEST_SUITE_P(
    Sql, ParamParsing,
    ::testing::Values(
        ParseCase{"select * from t where a = :pA and b = :pB", {"pA", "pB"},
                  "select * from t where a = $1 and b = $2"},
        // the same name in another letter case is the same parameter and position
        ParseCase{"where a = :pDataDoc or b = :PDATADOC or c = :x", {"pDataDoc", "x"},
                  "where a = $1 or b = $1 or c = $2"},
        ParseCase{"select ':no', 'it''s :no', :yes", {"yes"}, "select ':no', 'it''s :no', $1"},
        ParseCase{"select E'a\\' :no', :yes", {"yes"}, "select E'a\\' :no', $1"},
        ParseCase{"select \"col:no\" from t where x = :yes", {"yes"}, "select \"col:no\" from t where x = $1"},
        ParseCase{"select $$ :no $$, $f$ :no $$ :no $f$, :yes", {"yes"}, "select $$ :no $$, $f$ :no $$ :no $f$, $1"},
        ParseCase{"select 1 -- :no\n, :yes /* :no /* nested :no */ :no */", {"yes"},
                  "select 1 -- :no\n, $1 /* :no /* nested :no */ :no */"},
        ParseCase{"select :d::date, x::text, a := 1", {"d"}, "select $1::date, x::text, a := 1"},
        ParseCase{"select a$b, :p_1 from t$x", {"p_1"}, "select a$b, $1 from t$x"},
        ParseCase{"update t set a = :a;\n", {"a"}, "update t set a = $1;\n"}));

// A re-parse keeps the value of a name that reappears, even in another case (pEmitent then
// pemitent). It drops names that are gone (pParola) and adds new ones as null. operator[], byName
// and find all match without case; find gives nullptr for an absent name, while byName throws
// vx::Error.
TEST(Params, KeepsValuesOfNamesThatStayAndFindsWithoutCase)
{
    Params p;
    p.parseFrom("select :pEmitent, :pParola");
    p["PEMITENT"].setString("QUV");
    p.byName("pparola").setString("x");
    p.parseFrom("select :pemitent, :pOther");
    ASSERT_EQ(p.count(), 2);
    EXPECT_EQ(p.byName("pEmitent").asString(), "QUV");
    EXPECT_TRUE(p.byName("pOther").isNull());
    EXPECT_EQ(p.find("pParola"), nullptr);
    try {
        // The call is made only for its throw; FAIL() is reached only if byName returns.
        p.byName("nope");
        FAIL();
    } catch (const vx::Error& e) {
        EXPECT_EQ(e.message(), "Parametrul \"nope\" nu exista.");
    }
}

// One Param takes each value in turn, and asString gives the text sent to the server. A null
// QVariant gives an empty string and booleans give t and f. 2^53 + 1 keeps every digit, 1e6 is
// written without exponent, and timestamps and UTC date-times carry six fraction digits.
TEST(Params, SendsValuesInTheServersTextForms)
{
    Param p("x");
    struct {
        QVariant v;
        const char* text;
    } cases[] = {
        {QVariant(), ""},
        {true, "t"},
        {false, "f"},
        {42, "42"},
        {qint64(9007199254740993LL), "9007199254740993"},
        {0.1, "0.1"},
        {1e6, "1000000"},
        {-2.5, "-2.5"},
        {QDate(2026, 2, 3), "2026-02-03"},
        {QVariant::fromValue(Timestamp::parse("2026-12-12 10:11:12.5")), "2026-12-12 10:11:12.500000"},
        {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC), "2026-01-02 03:04:05.006000"},
        {QString("a'b;--"), "a'b;--"},
    };
    for (const auto& c : cases) {
        p.setValue(c.v);
        EXPECT_EQ(p.asString(), QString(c.text)) << c.v.typeName();
    }
    // An invalid QDateTime or QDate given through the typed setters leaves the parameter null.
    p.setDateTime(QDateTime());
    EXPECT_TRUE(p.isNull());
    p.setDate(QDate());
    EXPECT_TRUE(p.isNull());
}

}  // namespace
