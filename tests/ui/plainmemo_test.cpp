// The memo of a server's answer: a line of any length comes back exactly as
// it was put in (its text, what is copied), however it is held for showing,
// and only what is in view of a long line is laid out.
#include "platform/ui/plainmemo.h"

#include <algorithm>
#include <gtest/gtest.h>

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
