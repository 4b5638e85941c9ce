// Reading ANAF's JSON answers and its answer date, without network or database.
#include <gtest/gtest.h>

#include "anaf/anafanswer.h"
#include "platform/core/error.h"
#include "printers.h"

using namespace vx::anaf;

namespace {

// The message every parser in this file is given and raises back when a body cannot be read as
// JSON, so most failure cases expect this exact text.
const QString kMsg = QStringLiteral("(Upload_eTransp) Eroare la parsare Json");

// The message of the vx::Error that f throws; "<no error>" when it returns.
template <typename F>
QString errorOf(F&& f)
{
    // Only vx::Error is caught here, so any other exception escapes the lambda and gtest reports
    // it as an unexpected throw instead of a message mismatch.
    try {
        f();
    } catch (const vx::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Builds a UTC date-time to the minute with zero seconds, which is the shape the date reader
// returns even when the input carries seconds.
QDateTime wall(int y, int m, int d, int h, int n) { return QDateTime(QDate(y, m, d), QTime(h, n), Qt::UTC); }

}  // namespace

// ---------------------------------------------------------------------------
// DateResposeToDate

struct DateCase {
    // Digit text laid out as year (four), then month, day, hour and minute (two each).
    const char* input;
    QDateTime expected;  // invalid: an error is expected
    // The exact message expected when `expected` is invalid; empty for the cases that convert.
    const char* error;
};

class AnswerDate : public testing::TestWithParam<DateCase> {};

TEST_P(AnswerDate, ConvertsOrRaisesTheRuntimeMessage)
{
    const DateCase& c = GetParam();
    // An invalid `expected` selects the error branch, so a case cannot check both a value and a
    // message.
    if (c.expected.isValid()) {
        EXPECT_EQ(dateResposeToDate(QString::fromUtf8(c.input)), c.expected);
    } else {
        EXPECT_EQ(errorOf([&] { dateResposeToDate(QString::fromUtf8(c.input)); }), QString::fromUtf8(c.error));
    }
}

// The input is cut into fixed pieces and each piece is read as an integer before any date check.
// In "2024-10-28 15:30" the month piece is "-1", which reads as a number, so the first piece that
// fails is the day "0-". In "2024102815" the minute piece is empty, hence the quoted ''. Once
// every piece is a number, the whole is checked and the message prints it without padding and with
// ":0.0" seconds. "202401002400" therefore names day 0 and hour 24 together, and year 0 is refused
// while year 1 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerDate,
    testing::Values(DateCase{"202410281530", wall(2024, 10, 28, 15, 30), ""},
                    // seconds after the twelfth digit are ignored
                    DateCase{"20241028153059", wall(2024, 10, 28, 15, 30), ""},
                    DateCase{"202402291200", wall(2024, 2, 29, 12, 0), ""},
                    DateCase{"000101010000", wall(1, 1, 1, 0, 0), ""},
                    DateCase{"999912312359", wall(9999, 12, 31, 23, 59), ""},
                    // pieces that are no whole number; the piece is quoted
                    DateCase{"2024102815", {}, "'' is not a valid integer value"},
                    DateCase{"", {}, "'' is not a valid integer value"},
                    DateCase{"2024a0281530", {}, "'a0' is not a valid integer value"},
                    DateCase{"20241028153x", {}, "'3x' is not a valid integer value"},
                    DateCase{"2024-10-28 15:30", {}, "'0-' is not a valid integer value"},
                    // numbers that make no date or time
                    DateCase{"202402301530", {}, "'2024-2-30 15:30:0.0' is not a valid date and time"},
                    DateCase{"202302291200", {}, "'2023-2-29 12:0:0.0' is not a valid date and time"},
                    DateCase{"202413011200", {}, "'2024-13-1 12:0:0.0' is not a valid date and time"},
                    DateCase{"202401002400", {}, "'2024-1-0 24:0:0.0' is not a valid date and time"},
                    DateCase{"202401012400", {}, "'2024-1-1 24:0:0.0' is not a valid date and time"},
                    DateCase{"202401011260", {}, "'2024-1-1 12:60:0.0' is not a valid date and time"},
                    DateCase{"000001011200", {}, "'0-1-1 12:0:0.0' is not a valid date and time"}));

// ---------------------------------------------------------------------------
// Member texts

TEST(AnswerObject, MemberTextKeepsNumbersAsWrittenAndStringsWithoutQuotes)
{
    // One body covers each kind of member value: a string with an escape, an integer too wide for
    // 32 bits, 0.0, an exponent, -0, true, null, a nested object with spaces, an empty list, and a
    // name given twice.
    const AnswerObject a = AnswerObject::parse(
        R"({"s":"ab\"c","i":5000000001,"f":0.0,"e":1E3,"neg":-0,"t":true,"n":null,)"
        R"("o":{ "x" : [1, "ă"] },"a":[ ],"\u0055IT":"u1","UIT":"u2"})",
        kMsg);
    EXPECT_EQ(a.text("s"), QString("ab\"c"));
    // The number is returned as its text, so 5000000001 is neither truncated nor reformatted, and
    // 0.0, 1E3 and -0 keep their spelling.
    EXPECT_EQ(a.text("i"), QString("5000000001"));
    EXPECT_EQ(a.text("f"), QString("0.0"));
    EXPECT_EQ(a.text("e"), QString("1E3"));
    EXPECT_EQ(a.text("neg"), QString("-0"));
    EXPECT_EQ(a.text("t"), QString("true"));
    EXPECT_EQ(a.text("n"), QString("null"));
    // Nested values come back as compact JSON: the spaces inside the object are dropped and the
    // non-ASCII letter stays as a character.
    EXPECT_EQ(a.text("o"), QString::fromUtf8(R"({"x":[1,"ă"]})"));
    EXPECT_EQ(a.text("a"), QString("[]"));
    // names are compared after their escapes are read; the first of two wins
    EXPECT_EQ(a.text("UIT"), QString("u1"));
    // exact, case-sensitive names
    EXPECT_FALSE(a.text("uit").has_value());
    // `has` reports absence; `text` returns an empty optional for the same names.
    EXPECT_FALSE(a.has("missing"));
}

TEST(AnswerObject, JsonTextIsCompactWithNonAsciiAsItStands)
{
    const AnswerObject a = AnswerObject::parse(
        QString::fromUtf8("{ \"Errors\" : [ { \"errorMessage\" : \"Câmpul „x” lipsește\\u0021\" } ] }"), kMsg);
    EXPECT_EQ(a.jsonText("Errors"), QString::fromUtf8(R"([{"errorMessage":"Câmpul „x” lipsește!"}])"));
    // An upload answer's errors, read as text only, come out the same; a
    // name given twice inside them keeps its last value in the first place.
    const ActionAnswer refused = readActionAnswer(
        QString::fromUtf8("{\"dateResponse\":\"202410281530\",\"ExecutionStatus\":1, \"Errors\" : [ { \"errorMessage\" "
                          ": \"Câmpul „x” lipsește\\u0021\", \"cod\":1.0, \"cod\":[ 2 ,{}]} , [ ] ] }"),
        kMsg, true);
    // With the third argument true and ExecutionStatus 1, the refusal keeps the compact Errors
    // text. The duplicated "cod" keeps its later value [2,{}] in the earlier position, and the
    // trailing empty list survives.
    EXPECT_EQ(refused.errors, QString::fromUtf8(R"([{"errorMessage":"Câmpul „x” lipsește!","cod":[2,{}]},[]])"));
}

TEST(AnswerObject, NestedNumbersKeepTheirTextToo)
{
    const AnswerObject a = AnswerObject::parse(
        R"({"Errors":[{"cod":1.0,"linie":1E3,"mare":123456789012345678901234567890,"neg":-0}]})", kMsg);
    // A number wider than any machine integer keeps all its digits, which shows that nested
    // numbers are copied as text and not converted.
    EXPECT_EQ(a.jsonText("Errors"), QString(R"([{"cod":1.0,"linie":1E3,"mare":123456789012345678901234567890,"neg":-0}])"));
}

struct ParseCase {
    const char* body;
    const char* error;
};

class AnswerParse : public testing::TestWithParam<ParseCase> {};

TEST_P(AnswerParse, RefusesWhatIsNoJsonObject)
{
    // Only the raised message is compared; which kind of error is raised shows in that text.
    EXPECT_EQ(errorOf([&] { AnswerObject::parse(QString::fromUtf8(GetParam().body), kMsg); }),
              QString::fromUtf8(GetParam().error));
}

// Broken or trailing JSON and single-quoted names raise the caller's message. Well-formed JSON
// whose top level is not an object raises "Invalid class typecast" instead. A leading UTF-8
// byte-order mark and surrounding whitespace are both accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerParse,
    testing::Values(ParseCase{"", "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{"<html><body>Service unavailable</body></html>", "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{"{\"a\":1", "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{"{\"a\":1} x", "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{"{'a':1}", "(Upload_eTransp) Eroare la parsare Json"},
                    ParseCase{"[]", "Invalid class typecast"},
                    ParseCase{"[{\"ExecutionStatus\":0}]", "Invalid class typecast"},
                    ParseCase{"\"text\"", "Invalid class typecast"},
                    ParseCase{"0", "Invalid class typecast"},
                    ParseCase{"null", "Invalid class typecast"},
                    ParseCase{"\xEF\xBB\xBF{}", "<no error>"},
                    ParseCase{" \r\n{ } ", "<no error>"}));

TEST(AnswerObject, RefusesNestingDeeperThanTheLimit)
{
    // nested(d) puts the value 1 under d-1 lists inside the outer object, so it sits d levels
    // deep. For example, nested(3) is {"a":[[1]]}.
    auto nested = [](int depth) {
        std::string s = "{\"a\":";
        for (int i = 1; i < depth; ++i)
            s += "[";
        s += "1";
        for (int i = 1; i < depth; ++i)
            s += "]";
        return s + "}";
    };
    // Exactly kMaxDepth levels are accepted and one more is refused with the caller's message, not
    // a separate depth error.
    EXPECT_NO_THROW(AnswerObject::parseUtf8(nested(kMaxDepth), kMsg));
    EXPECT_EQ(errorOf([&] { AnswerObject::parseUtf8(nested(kMaxDepth + 1), kMsg); }), kMsg);
    // The same where what lies below the top level is only checked.
    EXPECT_NO_THROW(AnswerObject::parseUtf8(nested(kMaxDepth), kMsg, JsonBuild::TopLevel));
    EXPECT_EQ(errorOf([&] { AnswerObject::parseUtf8(nested(kMaxDepth + 1), kMsg, JsonBuild::TopLevel); }), kMsg);
}

// ---------------------------------------------------------------------------
// Upload answers

struct StatusCase {
    const char* executionStatus;  // JSON text of the member
    bool accepted;
};

class AnswerExecutionStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(AnswerExecutionStatus, OnlyTheTextZeroAccepts)
{
    // The body carries both index_incarcare and Errors, so each branch can check that only the
    // member belonging to its outcome is kept.
    const QString body = QStringLiteral(R"({"dateResponse":"202410281530","ExecutionStatus":%1,)"
                                        R"("index_incarcare":"5001","Errors":[{"errorMessage":"e"}]})")
                             .arg(QString::fromUtf8(GetParam().executionStatus));
    const ActionAnswer a = readActionAnswer(body, kMsg, true);
    EXPECT_EQ(a.accepted, GetParam().accepted);
    if (a.accepted) {
        EXPECT_EQ(a.indexIncarcare, "5001");
        EXPECT_TRUE(a.errors.isEmpty());
    } else {
        EXPECT_EQ(a.errors, R"([{"errorMessage":"e"}])");
        EXPECT_TRUE(a.indexIncarcare.isEmpty());
    }
}

// Acceptance compares the member's text as written, so only the number 0 or the string "0" accept.
// "00", "0.0", "-0", " 0", false and null all count as refusals.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerExecutionStatus,
                         testing::Values(StatusCase{"0", true}, StatusCase{"\"0\"", true}, StatusCase{"1", false},
                                         StatusCase{"\"1\"", false}, StatusCase{"\"00\"", false},
                                         StatusCase{"\"\"", false}, StatusCase{"0.0", false},
                                         StatusCase{"-0", false}, StatusCase{"\" 0\"", false},
                                         StatusCase{"false", false}, StatusCase{"null", false}));

TEST(ActionAnswer, ReadsUitOnlyWhenAskedAndPresent)
{
    // index_incarcare is a JSON number here, yet it is read back as the text "5001".
    const QString withUit =
        R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":5001,"UIT":"9X0Y1Z2A3B4C5D6E"})";
    const ActionAnswer upload = readActionAnswer(withUit, kMsg, true);
    EXPECT_EQ(upload.uit, QString("9X0Y1Z2A3B4C5D6E"));
    EXPECT_EQ(upload.indexIncarcare, "5001");
    // dataIncarcare is dateResponse converted through the same reader that AnswerDate covers.
    EXPECT_EQ(upload.dataIncarcare, wall(2024, 10, 28, 15, 30));
    // With the third argument false, the UIT is not read even when it is present.
    EXPECT_FALSE(readActionAnswer(withUit, kMsg, false).uit.has_value());
    EXPECT_FALSE(
        readActionAnswer(R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"1"})", kMsg, true)
            .uit.has_value());
}

// An accepted answer's list of warnings is only checked; a member the
// recording reads that holds an object or a list still reads as its JSON text,
// and a refusal still carries its list.
TEST(ActionAnswer, MembersReadAsTheyStandWhateverTheWarningsAround)
{
    // The index holds an object and the UIT holds a list, and an accepted answer also carries an
    // Errors list.
    const QString nested = R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":{"n": [1, "ş"]},)"
                           R"("UIT":["9X"],"Errors":[{"errorMessage":"W"}]})";
    const ActionAnswer a = readActionAnswer(nested, kMsg, true);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.indexIncarcare, QString::fromUtf8(R"({"n":[1,"ş"]})"));
    EXPECT_EQ(a.uit, QString(R"(["9X"])"));
    // readAcceptedAnswer takes only the body and yields the same index and UIT as readActionAnswer
    // for an accepted answer.
    const std::optional<ActionAnswer> kept = readAcceptedAnswer(nested);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->indexIncarcare, a.indexIncarcare);
    EXPECT_EQ(kept->uit, a.uit);
    EXPECT_EQ(readActionAnswer(R"({"dateResponse":"202410281530","ExecutionStatus":1,"Errors":[{"errorMessage":"E"}]})",
                               kMsg, true)
                  .errors,
              R"([{"errorMessage":"E"}])");
    // A list that is not JSON is refused as before, though it is only checked.
    EXPECT_EQ(errorOf([&] {
                  // The trailing comma makes Errors invalid JSON, which raises the caller's
                  // message even though ExecutionStatus 0 would accept.
                  readActionAnswer(R"({"dateResponse":"202410281530","ExecutionStatus":0,"index_incarcare":"1",)"
                                   R"("Errors":[{"errorMessage":"W"},]})",
                                   kMsg, true);
              }),
              kMsg);
}

struct MissingCase {
    const char* body;
    const char* error;
};

class ActionAnswerFailure : public testing::TestWithParam<MissingCase> {};

// Each body here fails, and errorOf shows which message the reader gives first.
TEST_P(ActionAnswerFailure, RaisesBeforeAnythingIsWritten)
{
    EXPECT_EQ(errorOf([&] { readActionAnswer(QString::fromUtf8(GetParam().body), kMsg, true); }),
              QString::fromUtf8(GetParam().error));
}

// dateResponse and ExecutionStatus must always be present. After that, the member the outcome
// needs is checked before the date is converted. With "2024" and no Errors the missing-member
// message wins; once Errors is present the date piece error "''" appears. A numeric dateResponse
// is converted from its digits, a string "0" status still accepts, and names are matched
// case-sensitively, so "executionStatus" counts as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionAnswerFailure,
    testing::Values(
        MissingCase{R"({"ExecutionStatus":0,"index_incarcare":"1"})", "(Upload_eTransp) Eroare la parsare Json"},
        MissingCase{R"({"dateResponse":"202410281530","index_incarcare":"1"})",
                    "(Upload_eTransp) Eroare la parsare Json"},
        // accepted: the index is needed, the errors are not
        MissingCase{R"({"dateResponse":"202410281530","ExecutionStatus":0,"Errors":[]})",
                    "(Upload_eTransp) Eroare la parsare Json"},
        // refused: the errors are needed, the index is not
        MissingCase{R"({"dateResponse":"202410281530","ExecutionStatus":1,"index_incarcare":"1"})",
                    "(Upload_eTransp) Eroare la parsare Json"},
        // a missing member counts before a bad date
        MissingCase{R"({"dateResponse":"2024","ExecutionStatus":1})", "(Upload_eTransp) Eroare la parsare Json"},
        MissingCase{R"({"dateResponse":"2024","ExecutionStatus":1,"Errors":[]})", "'' is not a valid integer value"},
        MissingCase{R"({"dateResponse":202402301530,"ExecutionStatus":"0","index_incarcare":"1"})",
                    "'2024-2-30 15:30:0.0' is not a valid date and time"},
        MissingCase{R"({"dateResponse":"202410281530","executionStatus":0,"index_incarcare":"1"})",
                    "(Upload_eTransp) Eroare la parsare Json"}));

// ---------------------------------------------------------------------------
// State answers

TEST(StateAnswer, KeepsTheErrorsOnlyForNok)
{
    // The same two-entry Errors list is appended to every stare value below.
    const char* errors = R"("Errors":[{"errorMessage":"XML invalid"},{"errorMessage":"al doilea"}])";
    struct Case {
        const char* stare;
        const char* errStare;
    } cases[] = {{"ok", ""},
                 {"nok", R"([{"errorMessage":"XML invalid"},{"errorMessage":"al doilea"}])"},
                 {"NOK", ""},
                 {"in prelucrare", ""}};
    // errStare holds the compact Errors text only when stare is exactly "nok"; "NOK" and the other
    // values leave it empty even though Errors is present.
    for (const Case& c : cases) {
        const StateAnswer s = readStateAnswer(
            QStringLiteral(R"({"stare":"%1","dateResponse":"202410281531",%2})").arg(c.stare, errors), "(P) x");
        EXPECT_EQ(s.stare, c.stare);
        EXPECT_EQ(s.errStare, QString::fromUtf8(c.errStare)) << c.stare;
        // dataStare comes from dateResponse in every case, whatever the stare.
        EXPECT_EQ(s.dataStare, wall(2024, 10, 28, 15, 31));
    }
}

TEST(StateAnswer, RaisesTheParseMessageForAMissingMember)
{
    const QString msg = "(PreluareStare_eTransApi) Eroare la parsare Json";
    // A missing stare, a missing date, a "nok" without Errors, and non-JSON text all raise the
    // message passed in.
    for (const char* body : {R"({"dateResponse":"202410281531"})", R"({"stare":"ok"})",
                             R"({"stare":"nok","dateResponse":"202410281531"})", "nu e json"})
        EXPECT_EQ(errorOf([&] { readStateAnswer(QString::fromUtf8(body), msg); }), msg) << body;
    // present members, then the date
    EXPECT_EQ(errorOf([&] { readStateAnswer(R"({"stare":"ok","dateResponse":"2024103215"})", msg); }),
              "'' is not a valid integer value");
    // With both members present, the date reader's own messages come through. "2024103215" has ten
    // digits, so its minute piece is empty.
    EXPECT_EQ(errorOf([&] { readStateAnswer(R"({"stare":"ok","dateResponse":"202410321500"})", msg); }),
              "'2024-10-32 15:0:0.0' is not a valid date and time");
}

// ---------------------------------------------------------------------------
// Message lists

TEST(MessageListAnswer, ReturnsEachMessageAsCompactJsonInOrder)
{
    // Each element of "mesaje" becomes one compact JSON string in list order, including the bare
    // number 3, and other top-level members such as "serial" are ignored.
    const QStringList m = readMessageList(QString::fromUtf8(
        R"({"mesaje":[ {"uit":"A1", "tip":"stare"}, {"uit":"B2","detalii":"ședință"}, 3 ],"serial":"x"})"));
    // members keep their order
    EXPECT_EQ(m, (QStringList{R"({"uit":"A1","tip":"stare"})", QString::fromUtf8(R"({"uit":"B2","detalii":"ședință"})"),
                              "3"}));
}

TEST(MessageListAnswer, WithoutMessagesGivesNothing)
{
    // An empty, absent, non-list or null "mesaje" gives an empty result. An empty Errors list, or
    // an Errors value that is a string, raises nothing.
    for (const char* body : {R"({"mesaje":[]})", R"({})", R"({"mesaje":"none"})", R"({"Errors":[],"mesaje":[]})",
                             R"({"Errors":"text","mesaje":null})"})
        EXPECT_TRUE(readMessageList(QString::fromUtf8(body)).isEmpty()) << body;
}

TEST(MessageListAnswer, RaisesAnafsOwnText)
{
    struct Case {
        const char* body;
        const char* error;
    } cases[] = {
        {R"({"eroare":"Nu exista mesaje in intervalul selectat","mesaje":[{"a":1}]})",
         "Nu exista mesaje in intervalul selectat"},
        {R"({"Errors":[{"errorMessage":"Numarul de zile trebuie sa fie intre 1 si 60"},{"errorMessage":"doi"}],)"
         R"("mesaje":[{"a":1}]})",
         "Numarul de zile trebuie sa fie intre 1 si 60"},
        {R"({"Errors":["fara obiect"]})", R"("fara obiect")"},
        {"nu e json", kListParseMessage},
        {"[]", "Invalid class typecast"},
    };
    // "eroare" is raised even when messages are present. A non-empty Errors list raises its first
    // errorMessage, or the element's JSON text with quotes when that element is not an object.
    // Non-JSON raises kListParseMessage, and a top-level list raises the typecast error.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { readMessageList(QString::fromUtf8(c.body)); }), QString::fromUtf8(c.error))
            << c.body;
}

// Objects of many members, as a long answer may hold: a name given twice is
// still found when the object is far past its first members, whether it comes
// right after the first one, far later, or written with escapes.
TEST(MessageListAnswer, ObjectsOfManyMembersFoldRepeatedNamesAsSmallOnesDo)
{
    // Three object sizes, from a few members to thousands, are run through the same check.
    for (const int count : {3, 17, 5000}) {
        std::string body = R"({"mesaje":[{)";
        std::vector<std::string> expected;
        for (int i = 0; i < count; ++i) {
            // Members m0 … m(count-1) hold their own index as the value.
            body += (i ? "," : "") + ("\"m" + std::to_string(i) + "\":" + std::to_string(i));
            expected.push_back("\"m" + std::to_string(i) + "\":" + std::to_string(i));
        }
        // The repeats: the first name, the last, one in the middle written
        // with an escape; each keeps its last value in the first place.
        const int middle = count / 2;
        // m0 appears twice more (last value "d"), the last member and the middle one once each,
        // and the top level gets "m" twice.
        body += R"(,"m0":"a","m)" + std::to_string(count - 1) + R"(":"b","\u006d)" + std::to_string(middle) +
                R"(":"c","m0":"d"}],"m":1,"m":2})";
        // Each repeated name keeps its first position with its last value. For count 3 the
        // expected object is {"m0":"d","m1":"c","m2":"b"}.
        expected[0] = R"("m0":"d")";
        expected[size_t(count - 1)] = "\"m" + std::to_string(count - 1) + "\":\"b\"";
        expected[size_t(middle)] = "\"m" + std::to_string(middle) + "\":\"c\"";
        std::string json = "{";
        for (size_t i = 0; i < expected.size(); ++i) json += (i ? "," : "") + expected[i];
        json += "}";
        const QStringList m = readMessageList(QString::fromStdString(body));
        // The single object in "mesaje" must come back as one message.
        ASSERT_EQ(m.size(), 1) << count;
        EXPECT_EQ(m.at(0), QString::fromStdString(json)) << count;
        // The answer's own top level keeps both and reads the first.
        const AnswerObject a = AnswerObject::parse(QString::fromStdString(body), kMsg);
        // At the answer's top level, the first "m" is read (1), unlike inside a message, where the
        // last value replaces the first.
        EXPECT_EQ(a.text("m"), QString("1"));
    }
}
