/*
 * Fixes the value layer's behaviour: Timestamp parsing to microseconds and its round trip through
 * Qt types and QVariant, convertTo turning loose input into a field type's value or throwing
 * vx::Error, and formatValue applying number, boolean and date masks. Two more tests tie
 * formatDecimalText, which formats the server's decimal text into a caller's buffer, to
 * formatValue. Where it takes a text and mask it must write the same characters, and it must never
 * pass 96 of them.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/data/dataset.h"
#include "platform/data/types.h"

using namespace vx::data;

namespace {

// Each valid text must print in the six-fraction-digit form and parse back to an equal Timestamp.
// A zone offset is dropped and the hours stay unshifted, and a bare date gives midnight.
// Impossible dates, hour 24, a dot with no digits, day-first dates, infinity and the empty string
// are rejected.
TEST(Timestamp, ParsesTheServersFormsToMicroseconds)
{
    struct {
        const char* text;
        const char* expected;  // toString(); nullptr: invalid
    } cases[] = {
        {"2026-12-12 10:11:12.123456", "2026-12-12 10:11:12.123456"},
        {"2026-12-12 10:11:12", "2026-12-12 10:11:12.000000"},
        {"2026-12-12 10:11:12.1", "2026-12-12 10:11:12.100000"},
        {"2026-12-12 10:11:12.0001", "2026-12-12 10:11:12.000100"},
        {"2026-12-12 10:11:12.12345", "2026-12-12 10:11:12.123450"},
        {"2026-12-12 10:11:12.123456+02", "2026-12-12 10:11:12.123456"},  // wall clock kept
        {"2026-12-12 10:11:12-05:30", "2026-12-12 10:11:12.000000"},
        {"2026-12-12T10:11", "2026-12-12 10:11:00.000000"},
        {"2026-12-12", "2026-12-12 00:00:00.000000"},
        {"1969-12-31 23:59:59.999999", "1969-12-31 23:59:59.999999"},
        {"2026-02-30 10:00:00", nullptr},
        {"2026-12-12 24:00:00", nullptr},
        {"2026-12-12 10:11:12.", nullptr},
        {"12.12.2026 10:11", nullptr},
        {"infinity", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const Timestamp ts = Timestamp::parse(c.text);
        if (!c.expected) {
            EXPECT_FALSE(ts.isValid()) << c.text;
        } else {
            // ASSERT ends the whole test at the first text that fails to parse, so the later
            // checks never see an invalid Timestamp.
            ASSERT_TRUE(ts.isValid()) << c.text;
            EXPECT_EQ(ts.toString(), QString(c.expected)) << c.text;
            // The round trip shows toString loses nothing: .12345 prints as .123450 and must read
            // back to an equal value.
            EXPECT_EQ(Timestamp::parse(ts.toString()), ts) << c.text;
        }
    }
}

// Conversions keep the wall clock, not the instant. toDateTime labels the same fields UTC and
// drops sub-millisecond digits (.999999 gives 999 ms). fromDateTime of a +02:00 time keeps 03:30,
// and fromParts adds microseconds below the QTime's milliseconds (1 ms plus 2 gives .001002). A
// Timestamp held in a QVariant converts like the direct calls.
TEST(Timestamp, ConvertsToAndFromQtKeepingTheWallClock)
{
    const Timestamp ts = Timestamp::parse("1969-12-31 23:59:59.999999");
    EXPECT_EQ(ts.date(), QDate(1969, 12, 31));
    EXPECT_EQ(ts.toDateTime(), QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC));
    const QDateTime zoned(QDate(2026, 3, 29), QTime(3, 30), Qt::OffsetFromUTC, 7200);
    EXPECT_EQ(Timestamp::fromDateTime(zoned).toString(), "2026-03-29 03:30:00.000000");
    EXPECT_EQ(Timestamp::fromParts(QDate(2026, 1, 1), QTime(0, 0, 0, 1), 2).toString(), "2026-01-01 00:00:00.001002");
    EXPECT_EQ(naiveNow().timeSpec(), Qt::UTC);
    const QVariant held = QVariant::fromValue(ts);
    EXPECT_EQ(held.toDateTime(), ts.toDateTime());
    EXPECT_EQ(held.toDate(), QDate(1969, 12, 31));
    EXPECT_EQ(held.toString(), "1969-12-31 23:59:59.999999");
}

// convertTo trims spaces, turns 2.6 into 3, takes a comma as decimal separator and reads
// day.month.year dates. It narrows a Timestamp to its date and widens a date to midnight. An empty
// string for Integer, or a null QVariant, gives an invalid QVariant rather than an error.
TEST(Convert, ConvertsToFieldTypesAndRefusesNonsense)
{
    EXPECT_EQ(convertTo(FieldType::Integer, QString(" 42 ")), QVariant(42));
    EXPECT_EQ(convertTo(FieldType::Integer, 2.6), QVariant(3));
    EXPECT_FALSE(convertTo(FieldType::Integer, QString("")).isValid());
    EXPECT_EQ(convertTo(FieldType::Float, QString("12,5")), QVariant(12.5));
    EXPECT_EQ(convertTo(FieldType::Boolean, QString("true")), QVariant(true));
    EXPECT_EQ(convertTo(FieldType::Date, QString("03.02.2026")), QVariant(QDate(2026, 2, 3)));
    EXPECT_EQ(convertTo(FieldType::Date, QVariant::fromValue(Timestamp::parse("2026-02-03 10:00"))),
              QVariant(QDate(2026, 2, 3)));
    EXPECT_EQ(convertTo(FieldType::DateTime, QDate(2026, 2, 3)).value<Timestamp>().toString(),
              "2026-02-03 00:00:00.000000");
    EXPECT_EQ(convertTo(FieldType::String, 7), QVariant(QString("7")));
    EXPECT_FALSE(convertTo(FieldType::String, QVariant()).isValid());

    // Each bad text must throw vx::Error quoting it; 99999999999 has only digits, so it fails on
    // its size.
    struct {
        FieldType type;
        const char* text;
        const char* message;
    } bad[] = {
        {FieldType::Integer, "12a", "\"12a\" nu este un numar intreg valid."},
        {FieldType::Integer, "99999999999", "\"99999999999\" nu este un numar intreg valid."},
        {FieldType::Float, "1.2.3", "\"1.2.3\" nu este un numar valid."},
        {FieldType::Boolean, "maybe", "\"maybe\" nu este o valoare logica valida."},
        {FieldType::Date, "31.02.2026", "\"31.02.2026\" nu este o data valida."},
        {FieldType::DateTime, "soon", "\"soon\" nu este o data si ora valida."},
    };
    for (const auto& b : bad) {
        try {
            convertTo(b.type, QString(b.text));
            // ADD_FAILURE rather than FAIL, so one conversion that does not throw still lets the
            // other bad texts be checked.
            ADD_FAILURE() << b.text;
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(), QString(b.message));
        }
    }
}

// In number masks 0 forces a digit and # does not, commas group thousands, ; separates positive,
// negative and zero sections, and quoted text is copied. Rounding is half up on the decimal digits
// as written: 2.675 gives 2.68 though the double lies just below it, and a result that rounds to
// zero loses its minus. An empty mask gives the shortest number (0.1 + 0.2 shows 0.3), True/False,
// and dd.mm.yyyy with a time only when it is not midnight.
TEST(Format, AppliesNumberAndDateMasks)
{
    // In date masks mm is the month except after hh, where it is minutes (hh:mm:ss.zzz gives
    // 05:06:07.891); nn is always minutes, zzz milliseconds, and a String value or a null value
    // ignores the mask.
    const QVariant ts = QVariant::fromValue(Timestamp::parse("2026-03-04 05:06:07.891234"));
    struct {
        FieldType type;
        QVariant value;
        const char* format;
        const char* expected;
    } cases[] = {
        {FieldType::Float, 1234567.891, "#,##0.00", "1,234,567.89"},
        {FieldType::Float, -1234.5, "#,##0.00", "-1,234.50"},
        {FieldType::Float, 2.675, "0.00", "2.68"},       // half up on the written digits
        {FieldType::Float, 0.125, "0.00", "0.13"},
        {FieldType::Float, 999.995, "#,##0.00", "1,000.00"},
        {FieldType::Float, -0.001, "0.00", "0.00"},       // no minus on a zero
        {FieldType::Float, 1234.4, "#,##0", "1,234"},
        {FieldType::Float, 21763004345801.25, "#.##", "21763004345801.3"},  // a tie after 15 digits: up
        {FieldType::Float, -9999999.995, "#,##0.00", "-10,000,000.00"},
        {FieldType::Float, 12.5, "000.0", "012.5"},
        {FieldType::Float, 1e15, "#,##0", "1,000,000,000,000,000"},
        {FieldType::Float, 0.0000001234, "0.000000000", "0.000000123"},
        {FieldType::Float, 0.5, "#.##", ".5"},
        {FieldType::Float, 12.3456, "0.0##", "12.346"},
        {FieldType::Float, 12.0, "0.0##", "12.0"},
        {FieldType::Float, -5.0, "0.00;(0.00)", "(5.00)"},
        {FieldType::Float, 0.0, "0.00;-0.00;zero", "zero"},
        {FieldType::Float, 3.0, "\"RON \"#,##0.00", "RON 3.00"},
        {FieldType::Integer, 1500000, "#,##0", "1,500,000"},
        {FieldType::Float, 0.1 + 0.2, "", "0.3"},
        {FieldType::Integer, 7, "", "7"},
        {FieldType::Boolean, true, "", "True"},
        {FieldType::Boolean, false, "", "False"},
        {FieldType::Boolean, true, "Da;Nu", "Da"},
        {FieldType::Date, QDate(2026, 3, 4), "dd.mm.yyyy", "04.03.2026"},
        {FieldType::Date, QDate(2026, 3, 4), "", "04.03.2026"},
        {FieldType::Date, QDate(2026, 3, 4), "d/m/yy", "4/3/26"},
        {FieldType::DateTime, ts, "dd.mm.yyyy hh:nn", "04.03.2026 05:06"},
        {FieldType::DateTime, ts, "yyyy-mm-dd hh:mm:ss.zzz", "2026-03-04 05:06:07.891"},
        {FieldType::DateTime, ts, "h:nn am/pm", "5:06 am"},
        {FieldType::DateTime, ts, "\"la \"hh:nn", "la 05:06"},
        {FieldType::DateTime, ts, "", "04.03.2026 05:06:07"},
        {FieldType::DateTime, QVariant::fromValue(Timestamp::parse("2026-03-04")), "", "04.03.2026"},
        {FieldType::String, QString("abc"), "#,##0.00", "abc"},
        {FieldType::Float, QVariant(), "#,##0.00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatValue(c.type, c.value, c.format), QString(c.expected)) << c.format << " " << c.expected;
}

// A number's display text written straight from the server's decimal text
// is the text of the number's value, to the character; texts it does not
// take (exponents, too many digits, NaN) are left to the value.
TEST(Format, ANumberFormattedFromTheServersTextReadsAsFromItsValue)
{
    // Together the masks cover grouping, fixed and optional decimals, leading zeros and the bare
    // #.
    const char* masks[] = {"#,##0.00", "0.00", "#,##0", "0.000", "#.##", "000.0", "0.0##", "#"};
    // same checks one text against every mask. n >= 0 (the length written) must match taken, and
    // any text written must equal formatValue of the value convertTo parses from that text. ASSERT
    // inside the lambda returns only from the lambda, so the outer loops go on.
    auto same = [&](const QByteArray& text, bool taken) {
        char out[96];
        for (const char* mask : masks) {
            const int n = formatDecimalText(text, mask, out);
            ASSERT_EQ(n >= 0, taken) << text.constData() << " " << mask;
            if (n < 0) continue;
            const QVariant value = convertTo(FieldType::Float, QString(text));
            ASSERT_EQ(QString::fromLatin1(out, n), formatValue(FieldType::Float, value, mask))
                << text.constData() << " " << mask;
        }
    };
    for (const char* t : {"12947.52",
                          "-12947.52",
                          "2.675",
                          "0.125",
                          "999.995",
                          "-999.995",
                          "-0.004",
                          "-0.000",
                          "0",
                          "7",
                          "0.0050",
                          "0.000001",
                          "-0.000001234",
                          "999999999999999",
                          "9999999999999.95",
                          "123456789012345",
                          "0.123456789012345",
                          "1234567.891000000000000",
                          "000012.5",
                          ".5",
                          "5."})
        same(t, true);
    // Refused: exponents, NaN and the infinities, 16 significant digits, malformed numbers,
    // spaces, and 0.0000009, though 0.000001 is taken.
    for (const char* t : {"1e-07", "1.5e+20", "NaN", "Infinity", "-Infinity", "0.0000009", "1000000000000000",
                          "1234567890123456", "0.1234567890123456", "12.3.4", "-", "", "t", "1 000"})
        same(t, false);
    // Many numbers of every length and scale the server sends.
    quint64 x = 88172645463325252ull;
    // A fixed-seed xorshift makes the 30000 texts the same on every run.
    for (int i = 0; i < 30000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // digits runs 1 to 15 and scale 0 to digits. For example, 4200 with digits 5 pads to
        // 04200, and scale 2 makes 042.00; bit 60 adds a minus.
        const int digits = 1 + int(x % 15), scale = int((x >> 8) % (digits + 1));
        QByteArray d = QByteArray::number((x >> 16) % 1000000000000000ull).right(digits);
        d = d.rightJustified(digits, '0');
        QByteArray text = (x & (1ull << 60) ? "-" : "") + d.left(digits - scale);
        if (scale > 0) text += "." + d.right(scale);
        // A text with no integer digits, such as .57 or -.57 when scale equals digits, gets a 0
        // after any sign.
        if (text == "-" || text.isEmpty() || text.startsWith('.') || text.startsWith("-."))
            text.insert(text.startsWith('-') ? 1 : 0, '0');
        same(text, true);
    }
}

// The short way writes at most 96 characters whatever the mask: a mask whose
// text would not fit (many leading zeros, with thousands commas and
// decimals) is formatted the long way, with the same text.
TEST(Format, EveryMaskKeepsToTheNinetySixCharacters)
{
    const QString zeros94(94, '0');
    // The long zero-padded masks, some grouped or with decimals, sit around the 96-character edge,
    // and #,##0.00 is an ordinary mask among them.
    const QString masks[] = {zeros94,
                             zeros94 + ".0",
                             "#," + QString(70, '0') + ".00",
                             QString(60, '0') + "." + QString(20, '0'),
                             "#,##0.00",
                             QString(79, '0') + "." + QString(15, '0')};
    for (const QString& mask : masks) {
        for (const char* text : {"-1.5", "999999999999999", "-999999999999999.5", "0", "-0.004"}) {
            SCOPED_TRACE(mask.toStdString() + " " + text);
            char out[96 + 16];
            // Filling with # and 16 spare bytes past 96 makes any write beyond the limit show as a
            // changed guard byte.
            std::memset(out, '#', sizeof out);
            const int n = formatDecimalText(text, mask, out);
            EXPECT_LE(n, 96);
            EXPECT_EQ(QByteArray(out + 96, 16), QByteArray(16, '#')) << "written past the 96 characters";
            const QString expected = formatValue(FieldType::Float, convertTo(FieldType::Float, QString(text)), mask);
            // When formatDecimalText refuses, only the length and the guard bytes are checked.
            if (n >= 0) EXPECT_EQ(QString::fromLatin1(out, n), expected);
        }
    }
}

}  // namespace
