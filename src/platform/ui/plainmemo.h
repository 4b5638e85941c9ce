#pragma once
// Plain-text memos.
//
// PlainMemo is a memo for texts of any length, such as a server's answer
// shown exactly as it came: it wraps at the memo's width anywhere in a line,
// so a line of a megabyte without a space (a JSON body, a base64 blob) is
// laid out in time proportional to its length. Wrapping at word boundaries
// searches each overlong word to its end for every line it fills, which
// grows with the square of the length and freezes the window for minutes.
// The vertical scroll bar is always there.
//
// fitToLines makes any memo as high as a few lines of its font. A one-line
// memo does not wrap and shows no scroll bar: a bar would cover its only
// line. A value longer than the box scrolls sideways with the cursor.
#include <QPlainTextEdit>

namespace vx::ui {

class PlainMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit PlainMemo(QWidget* parent = nullptr);
};

void fitToLines(QPlainTextEdit& memo, int count);

}  // namespace vx::ui
