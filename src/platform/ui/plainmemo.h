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
// what the user types stays in view.
//
// fitToLines makes any memo as high as a few lines of its font. A one-line
// memo does not wrap and shows no scroll bar: a bar would cover its only
// line. A value longer than the box scrolls sideways with the cursor. A
// memo of several lines breaks a word longer than a line where the line
// ends, and shows whole lines, at its first line and scrolled
// alike; its scroll bar shows only where it has room for its arrows and
// its thumb (the text still scrolls with the wheel and the cursor).
#include <QPlainTextEdit>

namespace vx::ui {

class PlainMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainMemo(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showFromFirstLine();

    int margin_ = 0;     // room around the lines
    int userEdits_ = 0;  // inside an edit of the user's
    bool firstLineQueued_ = false;
};

void fitToLines(QPlainTextEdit& memo, int count);
// Shows `memo` at whole lines at its present height, with `margin` pixels
// of room around them (what is left under the last line joins the room).
void showWholeLines(QPlainTextEdit& memo, int margin);

}  // namespace vx::ui
