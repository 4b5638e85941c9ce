#include "platform/ui/plainmemo.h"

#include <algorithm>

#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace vx::ui {

namespace {

// The margins around a scroll area's viewport, which only the area itself
// may set: reached through the member's address, taken in a derived class.
struct ScrollAreaMargins : QPlainTextEdit {
    static void set(QAbstractScrollArea& area, const QMargins& margins)
    {
        using Setter = void (QAbstractScrollArea::*)(const QMargins&);
        (area.*static_cast<Setter>(&ScrollAreaMargins::setViewportMargins))(margins);
    }
};

}  // namespace

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    // A scroll bar that comes and goes changes the width, and a long text
    // would be laid out a second time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    margin_ = int(document()->documentMargin());
    showWholeLines(*this, margin_);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (userEdits_ == 0) showFromFirstLine();
    });
}

void PlainMemo::showFromFirstLine()
{
    // Appending scrolls to the end once the text is in: the first line is
    // shown after that, when the program has put in all it had to.
    if (firstLineQueued_) return;
    firstLineQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        firstLineQueued_ = false;
        moveCursor(QTextCursor::Start);
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    });
}

void PlainMemo::resizeEvent(QResizeEvent* event)
{
    showWholeLines(*this, margin_);
    QPlainTextEdit::resizeEvent(event);
}

void PlainMemo::keyPressEvent(QKeyEvent* event)
{
    QScopedValueRollback user(userEdits_, userEdits_ + 1);
    QPlainTextEdit::keyPressEvent(event);
}

void PlainMemo::inputMethodEvent(QInputMethodEvent* event)
{
    QScopedValueRollback user(userEdits_, userEdits_ + 1);
    QPlainTextEdit::inputMethodEvent(event);
}

void PlainMemo::insertFromMimeData(const QMimeData* source)
{
    QScopedValueRollback user(userEdits_, userEdits_ + 1);
    QPlainTextEdit::insertFromMimeData(source);
}

void PlainMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QScopedValueRollback user(userEdits_, userEdits_ + 1);
    QPlainTextEdit::contextMenuEvent(event);
}

namespace {

// The lines start at the top of the viewport, `margin` pixels of room around
// them, `under` pixels more under them.
void placeLines(QPlainTextEdit& memo, int margin, int under)
{
    // The document's margin shows above the first line only, never above a
    // line scrolled to the top: a box as high as lines and margin cuts the
    // line under them once scrolled. The room around the lines is the
    // memo's own, painted as the text's background.
    memo.document()->setDocumentMargin(0);
    memo.setAutoFillBackground(true);
    memo.setBackgroundRole(QPalette::Base);
    ScrollAreaMargins::set(memo, QMargins(margin, margin / 2, 0, margin / 2 + under));
}

}  // namespace

void showWholeLines(QPlainTextEdit& memo, int margin)
{
    // What is left under the last whole line joins the room under it.
    const int frame = 2 * std::max(memo.frameWidth(), 1);
    const QScrollBar* bar = memo.horizontalScrollBar();
    const int room = memo.height() - frame - (bar->isVisible() ? bar->height() : 0) - 2 * (margin / 2);
    placeLines(memo, margin, std::max(room, 0) % memo.fontMetrics().lineSpacing());
}

void fitToLines(QPlainTextEdit& memo, int count)
{
    const int frame = 2 * std::max(memo.frameWidth(), 1);
    const int lineSpacing = memo.fontMetrics().lineSpacing();
    const int margin = int(memo.document()->documentMargin());
    if (count == 1) {
        // The line, the document's margin above and below it, and the frame.
        memo.setFixedHeight(lineSpacing + 2 * margin + frame);
        memo.setLineWrapMode(QPlainTextEdit::NoWrap);
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return;
    }
    // A word longer than a line breaks where the line ends: a sideways
    // scroll bar would cover the last line.
    memo.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo.setFixedHeight(lineSpacing * count + margin / 2 * 2 + frame);
    placeLines(memo, margin, 0);
    // A scroll bar needs room for its arrows and its thumb.
    if (lineSpacing * count < memo.verticalScrollBar()->sizeHint().height())
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace vx::ui
