/*
 * Lays cells over the table view's columns: each cell is placed at its header section's viewport
 * position and width, and hidden when its column is hidden, empty or missing. Header, scroll-bar
 * and resize signals all funnel into relayout, which recomputes every geometry from scratch.
 * Column cells live in an inner area that starts after the row header, and the lead cell sits over
 * the row header itself.
 */
#include "platform/ui/columnstrip.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

namespace vx::ui {

ColumnStrip::ColumnStrip(QTableView* view, QWidget* parent) : QWidget(parent), view_(view), area_(new QWidget(this))
{
    area_->setObjectName("area");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QHeaderView* h = view_->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, &ColumnStrip::relayout);
    connect(h, &QHeaderView::sectionMoved, this, &ColumnStrip::relayout);
    connect(h, &QHeaderView::sectionCountChanged, this, &ColumnStrip::relayout);
    connect(h, &QHeaderView::geometriesChanged, this, &ColumnStrip::relayout);
    connect(view_->verticalHeader(), &QHeaderView::geometriesChanged, this, &ColumnStrip::relayout);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnStrip::relayout);
    // Resizes and layout requests of the view and its viewport move the cells too; the filter
    // passes every event on.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
}

void ColumnStrip::setCell(int column, QWidget* cell)
{
    if (column < 0) return;
    // Growing the vector leaves null slots for the columns in between, which relayout skips.
    if (column >= int(cells_.size())) cells_.resize(column + 1);
    // The old cell is deleted only when a different widget replaces it; passing the same widget
    // again keeps it.
    if (cells_[column] && cells_[column] != cell) delete cells_[column].data();
    cells_[column] = cell;
    // Inside area_, a cell scrolled partly left of the viewport is clipped at the area's edge
    // instead of covering the lead cell.
    if (cell) cell->setParent(area_);
    relayout();
    updateGeometry();
}

QWidget* ColumnStrip::cell(int column) const
{
    return column >= 0 && column < int(cells_.size()) ? cells_[column].data() : nullptr;
}

void ColumnStrip::clearCells()
{
    for (auto& c : cells_) delete c.data();
    cells_.clear();
}

void ColumnStrip::setLeadCell(QWidget* cell)
{
    if (lead_ && lead_ != cell) delete lead_.data();
    lead_ = cell;
    if (cell) cell->setParent(this);
    relayout();
}

QSize ColumnStrip::sizeHint() const
{
    int h = 0;
    for (const auto& c : cells_) {
        if (c) h = std::max(h, c->sizeHint().height());
    }
    if (lead_) h = std::max(h, lead_->sizeHint().height());
    // The strip is as tall as its tallest cell, or zero with no cells.
    return {view_->sizeHint().width(), h};
}

void ColumnStrip::relayout()
{
    const int frame = view_->frameWidth();
    QHeaderView* vh = view_->verticalHeader();
    // With the row header hidden, the area starts right after the frame and the lead cell gets
    // zero width.
    const int lead = vh->isHidden() ? 0 : vh->width();
    const int x0 = frame + lead;
    const int hgt = height();
    area_->setGeometry(x0, 0, std::max(0, view_->viewport()->width()), hgt);
    if (lead_) lead_->setGeometry(frame, 0, lead, hgt);
    QHeaderView* h = view_->horizontalHeader();
    for (int c = 0; c < int(cells_.size()); ++c) {
        QWidget* w = cells_[c];
        if (!w) continue;
        if (c >= h->count() || h->isSectionHidden(c) || h->sectionSize(c) <= 0) {
            w->hide();
            continue;
        }
        // sectionViewportPosition already includes the horizontal scroll and can be negative for a
        // column scrolled off to the left.
        w->setGeometry(h->sectionViewportPosition(c), 0, h->sectionSize(c), hgt);
        w->show();
    }
}

bool ColumnStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::eventFilter(watched, event);
}

void ColumnStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

}  // namespace vx::ui
