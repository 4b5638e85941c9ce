#include "platform/ui/plainmemo.h"

namespace vx::ui {

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // A scroll bar that comes and goes changes the width, and a long text
    // would be laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

}  // namespace vx::ui
