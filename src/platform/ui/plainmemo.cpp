#include "platform/ui/plainmemo.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>

#include "platform/core/utf8pieces.h"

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

// The user state of a block that continues the line of the block before it.
constexpr int kContinued = 1;

bool isLineBreak(QChar c) { return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator; }

// Whether the pieces, joined, hold a line longer than `limit`.
bool hasLongLine(std::initializer_list<QStringView> pieces, qsizetype limit)
{
    qsizetype run = 0;
    for (QStringView piece : pieces)
        for (QChar c : piece)
            if (isLineBreak(c))
                run = 0;
            else if (++run > limit)
                return true;
    return false;
}

// The text of a document as the editor gives it: a block separator is a line break, a no-break space a space.
void asPlainText(QString& text)
{
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1))
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
}

bool holdsPieces(const QTextDocument& document)
{
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        if (b.userState() == kContinued) return true;
    return false;
}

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
        const qsizetype held = document()->characterCount();
        if (held + kHandBack <= held_) handBackMemory();
        held_ = held;
    });
}

void PlainMemo::handBackMemory()
{
    // A long text is held in many pieces (its blocks, their layouts), which
    // the allocator keeps for itself once freed: the memo of an answer of
    // a hundred megabytes, emptied, would hold on to hundreds.
    if (trimQueued_) return;
    trimQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        trimQueued_ = false;
#ifdef __GLIBC__
        malloc_trim(0);
#endif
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

// Lines added at the end of a memo, a line longer than kLongLine
// characters as pieces of that length, each a block of its own.
class PlainMemo::LongLines {
public:
    explicit LongLines(PlainMemo& memo) : at_(memo.document())
    {
        // As the editor appends: a new paragraph at the end, in the cursor's formats.
        const QTextCursor typing = memo.textCursor();
        at_.beginEditBlock();
        at_.movePosition(QTextCursor::End);
        if (!memo.document()->isEmpty())
            at_.insertBlock(typing.blockFormat(), typing.charFormat());
        else
            at_.setCharFormat(typing.charFormat());
    }
    ~LongLines() { at_.endEditBlock(); }
    LongLines(const LongLines&) = delete;
    LongLines& operator=(const LongLines&) = delete;

    void add(QStringView piece)
    {
        while (!piece.isEmpty()) {
            if (isLineBreak(piece.front())) {
                // "\r\n" is one line break, as the editor reads it.
                if (!(afterCr_ && piece.front() == u'\n')) {
                    at_.insertBlock();
                    at_.block().setUserState(-1);
                    run_ = 0;
                }
                afterCr_ = piece.front() == u'\r';
                piece = piece.mid(1);
                continue;
            }
            afterCr_ = false;
            if (run_ == kLongLine) {
                at_.insertBlock();
                at_.block().setUserState(kContinued);
                run_ = 0;
            }
            const qsizetype room = kLongLine - run_;
            const qsizetype most = std::min(piece.size(), room);
            qsizetype n = 0;
            while (n < most && !isLineBreak(piece[n])) ++n;
            // A surrogate pair stays whole: the block ends before its first half.
            const bool full = n == room && n < piece.size() && piece[n - 1].isHighSurrogate();
            if (full) --n;
            at_.insertText(piece.left(n).toString());
            run_ = full ? kLongLine : run_ + n;
            piece = piece.mid(n);
        }
    }

private:
    QTextCursor at_;
    qsizetype run_ = 0;  // characters of the line in the present block
    bool afterCr_ = false;
};

void PlainMemo::appendPlainText(std::initializer_list<QStringView> pieces)
{
    if (!hasLongLine(pieces, kLongLine)) {
        QString text;
        for (QStringView piece : pieces) text += piece;
        QPlainTextEdit::appendPlainText(text);
        return;
    }
    LongLines lines(*this);
    for (QStringView piece : pieces) lines.add(piece);
}

void PlainMemo::appendUtf8(QStringView head, QByteArrayView utf8)
{
    // A byte gives at most one character: no line of so few bytes is long.
    if (head.size() + utf8.size() <= kLongLine) {
        appendPlainText({head, QString::fromUtf8(utf8)});
        return;
    }
    LongLines lines(*this);
    lines.add(head);
    constexpr qsizetype kRead = 64 * 1024;  // bytes read at a time
    while (!utf8.isEmpty()) {
        qsizetype n = std::min(kRead, utf8.size());
        // The next read starts where a character starts, never inside one:
        // before a byte that is no continuation byte, unless the three bytes
        // before the cut all are (then none of them starts a character that
        // reaches past it).
        for (qsizetype back = 0; back < 4 && n - back > 0 && n < utf8.size(); ++back)
            if ((uchar(utf8[n - back]) & 0xc0) != 0x80) {
                n -= back;
                break;
            }
        lines.add(QString::fromUtf8(utf8.first(n)));
        utf8 = utf8.sliced(n);
    }
}

void PlainMemo::setPlainText(const QString& text)
{
    if (!hasLongLine({QStringView(text)}, kLongLine)) {
        QPlainTextEdit::setPlainText(text);
        return;
    }
    QPlainTextEdit::setPlainText(QString());
    // Text set by the program is no edit of the user's to undo.
    document()->setUndoRedoEnabled(false);
    appendPlainText({QStringView(text)});
    document()->setUndoRedoEnabled(true);
}

QString PlainMemo::toPlainText() const
{
    if (!holdsPieces(*document())) return QPlainTextEdit::toPlainText();
    return textBetween(0, document()->characterCount() - 1);
}

QString PlainMemo::textBetween(int from, int to) const
{
    QString text;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        // The line break before the block, when it is selected and the block starts a line.
        if (b.position() > from && b.userState() != kContinued) text += u'\n';
        const int start = std::max(from, b.position()), end = std::min(to, b.position() + b.length() - 1);
        if (end > start) text += QStringView(b.text()).mid(start - b.position(), end - start);
    }
    asPlainText(text);
    return text;
}

QMimeData* PlainMemo::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    if (!holdsPieces(*document())) return QPlainTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(textBetween(c.selectionStart(), c.selectionEnd()));
    return data;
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

QByteArray takeAsUtf8(QString& text)
{
    // Written a piece at a time: the text as a whole would first take room
    // for three bytes a character.
    QByteArray utf8;
    utf8.reserve(text.size());
    vx::forEachUtf8Piece(text, 64 * 1024, [&](const QByteArray& piece) {
        utf8 += piece;
        return true;
    });
    text = QString();
    return utf8;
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
