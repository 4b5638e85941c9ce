/*
 * Implements a grid's column-title bar. A click becomes a sort request, with Shift choosing Add. A
 * press away from a section border can start a drag whose data, under mimeType, is the column
 * number. Sorted or grouped sections are widened and painted with a direction arrow, plus a place
 * number among several sort columns. mousePressEvent stores the modifiers, pressed column and
 * press point that the click handler and mouseMoveEvent read afterwards. directionOf serves both
 * sizing and painting, so widths and arrows agree.
 */
#include "platform/ui/gridheader.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "platform/ui/sortgroupmodel.h"

namespace vx::ui {

namespace {

constexpr int arrowRoom = 16;  // room for the arrow (and a number) at a title's right

// Direction of a column among the group columns, then the sort columns; the
// number is its place among several sort columns (0: none to show).
bool directionOf(const SortGroupModel* m, int column, Qt::SortOrder& order, int& number)
{
    if (!m) return false;
    // Group columns are checked first, so a column both grouped and sorted shows its group
    // direction and no number.
    for (const OrderColumn& g : m->groupColumns()) {
        if (g.column != column) continue;
        order = g.order;
        number = 0;
        return true;
    }
    const auto& sort = m->sortColumns();
    for (int i = 0; i < int(sort.size()); ++i) {
        if (sort[i].column != column) continue;
        order = sort[i].order;
        // Example: with three sort columns, the one at index 1 shows 2; a lone sort column shows
        // no number.
        number = sort.size() > 1 ? i + 1 : 0;
        return true;
    }
    return false;
}

}  // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionClicked, this, [this](int column) {
        // sectionClicked carries no modifiers, so those stored by the preceding press decide Add
        // or Replace.
        emit titleClicked(column, modifiers_ & Qt::ShiftModifier ? SortClick::Add : SortClick::Replace);
    });
}

QString GridHeader::mimeType() { return QStringLiteral("application/x-vorbalix-grid-column"); }

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    modifiers_ = event->modifiers();
    // Reset on every press, so a right click or a press on a border never starts a drag.
    pressed_ = -1;
    if (event->button() == Qt::LeftButton) {
        const int x = event->position().toPoint().x();
        const int column = logicalIndexAt(x);
        // Near a border the press resizes the column; elsewhere it may start a drag.
        if (column >= 0) {
            const int left = sectionViewportPosition(column);
            const int right = left + sectionSize(column);
            // Example: a section from 100 to 180 pressed at x 103 is within 4 pixels of the border
            // and stays a resize press.
            if (x - left > 4 && right - x > 4) pressed_ = column;
        }
        pressAt_ = event->position().toPoint();
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // A drag needs dragging enabled, a non-border press, the left button still down and at least
    // the platform's drag distance moved.
    if (pressed_ >= 0 && dragging_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        const int column = pressed_;
        // Cleared first, so further moves in this press start no second drag.
        pressed_ = -1;
        auto* mime = new QMimeData;
        mime->setData(mimeType(), QByteArray::number(column));
        mime->setText(model() ? model()->headerData(column, Qt::Horizontal).toString() : QString());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const QRect r(sectionViewportPosition(column), 0, sectionSize(column), height());
        drag->setPixmap(viewport()->grab(r));
        drag->setHotSpot(pressAt_ - r.topLeft());
        // The press ends with the drag: no click follows it.
        QMouseEvent release(QEvent::MouseButtonRelease, event->position(), event->globalPosition(), Qt::LeftButton,
                            Qt::NoButton, event->modifiers());
        // The made-up release ends the header's press state; blocked signals keep it from emitting
        // a click and so a sort.
        blockSignals(true);
        QHeaderView::mouseReleaseEvent(&release);
        blockSignals(false);
        // exec runs until the drop finishes or is cancelled.
        drag->exec(Qt::CopyAction);
        drag->deleteLater();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    pressed_ = -1;
    QHeaderView::mouseReleaseEvent(event);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    Qt::SortOrder order;
    int number = 0;
    // Only sections that paintSection gives an arrow get the extra room.
    if (directionOf(arrangement_, logicalIndex, order, number)) s.rwidth() += arrowRoom;
    return s;
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    Qt::SortOrder order;
    int number = 0;
    // Sections narrower than the arrow room get no arrow.
    if (!directionOf(arrangement_, logicalIndex, order, number) || rect.width() < arrowRoom) return;
    painter->save();
    painter->setClipRect(rect);  // the section's painting may leave an empty clip behind
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // In the titles' own colour when a grid style gives one.
    const QVariant styled = property("vxTitleText");
    const QColor colour = styled.isValid() ? styled.value<QColor>() : palette().color(QPalette::ButtonText);
    painter->setBrush(colour);
    // The triangle, 8 wide and 5 tall, is centred 8 pixels from the right edge and points up for
    // ascending.
    const int cx = rect.right() - 8, cy = rect.center().y();
    QPainterPath arrow;
    if (order == Qt::AscendingOrder) {
        arrow.moveTo(cx - 4, cy + 2);
        arrow.lineTo(cx + 4, cy + 2);
        arrow.lineTo(cx, cy - 3);
    } else {
        arrow.moveTo(cx - 4, cy - 2);
        arrow.lineTo(cx + 4, cy - 2);
        arrow.lineTo(cx, cy + 3);
    }
    arrow.closeSubpath();
    painter->drawPath(arrow);

    // The number is drawn right of the arrow in the upper half, at 70% of the font size.
    if (number > 0) {
        QFont f = painter->font();
        f.setPointSizeF(f.pointSizeF() * 0.7);
        painter->setFont(f);
        painter->setPen(colour);
        painter->drawText(QRect(cx + 3, rect.top(), 8, rect.height() / 2 + 2), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(number));
    }
    painter->restore();
}

}  // namespace vx::ui
