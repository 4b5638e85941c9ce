// The memo of a server's answer: a line of any length comes back exactly as
// it was put in (its text, what is copied), however it is held for showing,
// and only what is in view of a long line is laid out.
#include "platform/ui/plainmemo.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using vx::ui::PlainMemo;

namespace {

constexpr qsizetype kLong = PlainMemo::kLongLine;

QString run(qsizetype n, char c) { return QString(n, QChar::fromLatin1(c)); }

struct Text {
    const char* what;
    QString text;
};

std::vector<Text> texts()
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    QString straddling = run(kLong - 1, 'a') + smile + run(2 * kLong + 7, 'b');
    QString spaces = run(kLong, 'c') + QChar::Nbsp + run(kLong, 'd');
    return {
        {"empty", ""},
        {"short lines", "scurt\nrand\r\ncu tab\t si spatiu "},
        {"a line as long as a piece", run(kLong, 'a')},
        {"a line a character longer", run(kLong + 1, 'b')},
        {"a surrogate pair where a piece ends", straddling},
        {"long lines after CR LF, empty lines and a short one",
         run(3 * kLong + 1, 'e') + "\r\n" + run(kLong + 2, 'f') + "\n\nsfarsit\r" + run(kLong * 2, 'g')},
        {"a no-break space in a long line", spaces},
    };
}

// What copying the selection puts on the clipboard.
QString copied(QPlainTextEdit& memo)
{
    QApplication::clipboard()->clear();
    memo.copy();
    return QApplication::clipboard()->text();
}

TEST(PlainMemoTest, ALineOfAnyLengthComesBackAsItWasPutIn)
{
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.what);
        // Beside the editor it stands for, given the same text.
        PlainMemo memo;
        QPlainTextEdit editor;
        memo.setPlainText(t.text);
        editor.setPlainText(t.text);
        EXPECT_EQ(memo.toPlainText(), editor.toPlainText());
        EXPECT_EQ(memo.document()->isUndoAvailable(), editor.document()->isUndoAvailable());
        memo.selectAll();
        editor.selectAll();
        EXPECT_EQ(copied(memo), copied(editor));

        memo.clear();
        editor.clear();
        memo.appendPlainText("rand anterior");
        editor.appendPlainText("rand anterior");
        memo.appendPlainText({u"nrDoc=AVC-1003", u", content=", t.text});
        editor.appendPlainText("nrDoc=AVC-1003, content=" + t.text);
        memo.appendPlainText("StatusCode=200");
        editor.appendPlainText("StatusCode=200");
        EXPECT_EQ(memo.toPlainText(), editor.toPlainText());
        memo.selectAll();
        editor.selectAll();
        EXPECT_EQ(copied(memo), copied(editor));

        // Lines no longer than a piece are held as the editor holds them.
        const QString shown = editor.toPlainText();
        const bool longLine = std::ranges::any_of(shown.split('\n'), [](const QString& l) { return l.size() > kLong; });
        if (!longLine) EXPECT_EQ(memo.blockCount(), editor.blockCount());
        for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) ASSERT_LE(b.length() - 1, kLong);
    }
}

struct Bytes {
    const char* what;
    QByteArray utf8;
};

std::vector<Bytes> utf8Texts()
{
    constexpr qsizetype kRead = 64 * 1024;  // what the memo reads at a time, and around it
    const QByteArray head = "Raspuns = ";
    const QByteArray smile = "\xF0\x9F\x98\x80";
    // Two-byte letters, then an emoji whose halves fall on both sides of a piece's end.
    QByteArray straddling = QByteArray(100 * 2, 0);
    for (int i = 0; i < 100; ++i) straddling.replace(2 * i, 2, "\xC8\x9B");
    straddling += QByteArray(kLong - 1 - head.size() - 100, 'a') + smile + QByteArray(kRead, 'b') + "\r\n" +
                  QByteArray(kLong + 3, 'c') + "\r\n\r\n" + "\xE2\x82\xAC" + smile;
    // Bytes that are no UTF-8 (a cut sequence, a stray continuation byte, an
    // encoded surrogate, an overlong form, a byte never used), some where a
    // read ends; a mark of byte order where one starts.
    const QByteArray broken[] = {"\xC3(", "\xF0\x9F\x98\x80\x80", "\xED\xA0\x80", "\xC0\xAF", "\xFF", "\xE2\x82"};
    QByteArray invalid;
    for (int i = 0; invalid.size() < 3 * kRead; ++i) {
        invalid += QByteArray(kRead - 3 - invalid.size() % kRead, 'x');
        invalid += broken[i % std::size(broken)];
    }
    invalid.resize(3 * kRead);
    invalid += "\xEF\xBB\xBF" + QByteArray(kLong, 'y') + "\xF0\x9F\x98";
    // Bytes at random from those that make and break characters.
    const char alphabet[] = "a\r\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xEF\xBB\xBF\xC8\x9B";
    std::mt19937 random(20241028);
    QByteArray mixed(3 * kRead + 5, 0);
    for (char& b : mixed) b = alphabet[random() % (sizeof alphabet - 1)];
    return {
        {"short, with letters of two bytes and CR LF", "scurt \xC8\x9B\r\nrand \xF0\x9F\x98\x80"},
        {"an emoji across a piece's end, CR LF, long lines", straddling},
        {"bytes that are no UTF-8", invalid},
        {"bytes at random", mixed},
    };
}

TEST(PlainMemoTest, ALineGivenAsUtf8ReadsAsFromUtf8)
{
    for (const Bytes& t : utf8Texts()) {
        SCOPED_TRACE(t.what);
        PlainMemo memo, given;
        QPlainTextEdit editor;
        for (auto* m : {&memo, &given}) m->appendPlainText("rand anterior");
        editor.appendPlainText("rand anterior");
        memo.appendUtf8(u"Raspuns = ", t.utf8);
        given.appendPlainText({u"Raspuns = ", QString::fromUtf8(t.utf8)});
        editor.appendPlainText("Raspuns = " + QString::fromUtf8(t.utf8));
        for (auto* m : {&memo, &given}) m->appendPlainText("StatusCode=200");
        editor.appendPlainText("StatusCode=200");
        EXPECT_EQ(memo.toPlainText(), editor.toPlainText());
        EXPECT_EQ(memo.toPlainText(), given.toPlainText());
        EXPECT_EQ(memo.blockCount(), given.blockCount());
        memo.selectAll();
        editor.selectAll();
        EXPECT_EQ(copied(memo), copied(editor));
        for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) ASSERT_LE(b.length() - 1, kLong);
    }
}

TEST(PlainMemoTest, TextTakenAsUtf8IsFreed)
{
    QString text = run(3 * 64 * 1024, 'a') + QString::fromUtf8("\xC8\x9B\xF0\x9F\x98\x80");
    text.insert(64 * 1024 - 1, QString::fromUtf8("\xF0\x9F\x98\x80"));  // a pair across a write's end
    const QByteArray expected = text.toUtf8();
    EXPECT_EQ(vx::ui::takeAsUtf8(text), expected);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(text.capacity(), 0);
}

TEST(PlainMemoTest, APartOfALongLineIsCopiedWithoutBreaks)
{
    const QString text = run(kLong - 3, 'a') + "0123456789" + run(kLong, 'b');
    PlainMemo memo;
    memo.setPlainText(text);
    // From the seventh character before a piece ends to the fourth of the next.
    QTextCursor c(memo.document()->findBlockByNumber(0));
    c.setPosition(kLong - 6);
    c.setPosition(memo.document()->findBlockByNumber(1).position() + 4, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    EXPECT_EQ(copied(memo), text.mid(kLong - 6, 10));
    EXPECT_EQ(copied(memo), "aaa0123456");
}

TEST(PlainMemoTest, OnlyThePartOfALongLineInViewIsLaidOut)
{
    PlainMemo memo;
    memo.resize(500, 300);
    memo.show();
    memo.setPlainText(run(40 * kLong, 'x'));
    QApplication::processEvents();
    memo.viewport()->repaint();
    QApplication::processEvents();
    qsizetype laidOut = 0;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        if (b.layout() && b.layout()->lineCount() > 0) laidOut += b.length();
    EXPECT_GT(laidOut, 0);
    // The pieces in view, and those at the end the editor passed through.
    EXPECT_LE(laidOut, 5 * kLong);
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);  // shown from its first line
}

}  // namespace
