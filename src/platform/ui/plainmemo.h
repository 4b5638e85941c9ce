#pragma once
// Plain-text memos.
//
// PlainMemo is a memo for texts of any length, such as a server's answer
// shown exactly as it came: it wraps at the memo's width anywhere in a line,
// so a line of a megabyte without a space (a JSON body, a base64 blob) is
// laid out in time proportional to its length. Wrapping at word boundaries
// searches each overlong word to its end for every line it fills, which
// grows with the square of the length and freezes the window for minutes.
// The vertical scroll bar is always there. It shows whole lines at any
// height. A text the program puts into it is shown from its first line;
// what the user types stays in view. Once a long text is removed its memory
// goes back to the system.
//
// A line longer than kLongLine characters is held as pieces of that length,
// each a block of its own marked as continuing the line before it: a block
// is laid out whole, and only the blocks in view are laid out, so a line of
// a hundred megabytes costs no more to show than the pieces in view (the
// wrap breaks where a piece ends). Its text (toPlainText, what is copied
// or dragged) is the text as it came, without breaks between the pieces.
// The program puts text into the memo and reads it through PlainMemo, whose
// appendPlainText, setPlainText and toPlainText take the place of the
// editor's own.
//
// fitToLines makes any memo as high as a few lines of its font. A one-line
// memo does not wrap and shows no scroll bar: a bar would cover its only
// line. A value longer than the box scrolls sideways with the cursor. A
// memo of several lines breaks a word longer than a line where the line
// ends, and shows whole lines, at its first line and scrolled
// alike; its scroll bar shows only where it has room for its arrows and
// its thumb (the text still scrolls with the wheel and the cursor).
#include <initializer_list>

#include <QByteArrayView>
#include <QPlainTextEdit>
#include <QStringView>

namespace vx::ui {

class PlainMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainMemo(QWidget* parent = nullptr);

    static constexpr qsizetype kLongLine = 32768;

    // Adds a paragraph at the end, as QPlainTextEdit::appendPlainText does;
    // the pieces form it without being joined first.
    void appendPlainText(const QString& text) { appendPlainText({QStringView(text)}); }
    void appendPlainText(std::initializer_list<QStringView> pieces);
    // Adds a paragraph of `head` followed by the UTF-8 text `utf8`, read as
    // QString::fromUtf8 reads it. A long text is read a piece at a time
    // straight into the memo: it is never held whole as UTF-16 beside what
    // the memo holds.
    void appendUtf8(QStringView head, QByteArrayView utf8);
    void setPlainText(const QString& text);
    // The text as it was put in or typed.
    QString toPlainText() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showFromFirstLine();
    // Gives the memory of a long text that was removed back to the system.
    void handBackMemory();
    static constexpr qsizetype kHandBack = 1024 * 1024;  // characters
    // The text between two positions of the document, a piece of a long line
    // joined to the one before it.
    QString textBetween(int from, int to) const;
    class LongLines;

    int margin_ = 0;     // room around the lines
    int userEdits_ = 0;  // inside an edit of the user's
    bool firstLineQueued_ = false;
    bool trimQueued_ = false;
    qsizetype held_ = 0;  // characters of the text
};

// `text` as UTF-8, the text itself emptied and its memory freed: an answer
// kept only to be shown takes half the room it took as UTF-16 (for most texts).
QByteArray takeAsUtf8(QString& text);

void fitToLines(QPlainTextEdit& memo, int count);
// Shows `memo` at whole lines at its present height, with `margin` pixels
// of room around them (what is left under the last line joins the room).
void showWholeLines(QPlainTextEdit& memo, int margin);

}  // namespace vx::ui
