#include "platform/ui/plainmemo.h"

#include <algorithm>

#include <QScrollBar>

namespace vx::ui {

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // A scroll bar that comes and goes changes the width, and a long text
    // would be laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void fitToLines(QPlainTextEdit& memo, int count)
{
    // The lines, the document's margin above and below them, and the frame.
    const int margins = int(2 * memo.document()->documentMargin()) + 2 * std::max(memo.frameWidth(), 1);
    memo.setFixedHeight(memo.fontMetrics().lineSpacing() * count + margins);
    if (count == 1) {
        memo.setLineWrapMode(QPlainTextEdit::NoWrap);
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

}  // namespace vx::ui
