/*
 * Lays out a horizontal strip that holds a grey hint label, chips and a trailing stretch, and
 * rebuilds the chips on each setColumns. Each group column becomes a button that emits
 * orderToggled and a "×" button that emits removeRequested, both with the column's position, with
 * arrow labels between columns. A header title dropped on the box gives a column number read from
 * the header's mime data, which goes out in columnDropped.
 */
#include "platform/ui/groupingbox.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

#include "platform/ui/gridheader.h"

namespace vx::ui {

GroupingBox::GroupingBox(QWidget* parent) : QFrame(parent)
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(p);
    lay_ = new QHBoxLayout(this);
    lay_->setContentsMargins(6, 3, 6, 3);
    lay_->setSpacing(4);
    hint_ = new QLabel(hint(), this);
    hint_->setObjectName(QStringLiteral("groupingHint"));
    QPalette hp = hint_->palette();
    hp.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    hint_->setPalette(hp);
    lay_->addWidget(hint_);
    lay_->addStretch(1);
}

QString GroupingBox::hint() { return QStringLiteral("Trageti aici titlul unei coloane pentru a grupa dupa ea"); }

void GroupingBox::setColumns(const QStringList& titles, const std::vector<bool>& descending)
{
    titles_ = titles;
    // The old chips go later: one of them may be the button whose click is running.
    for (QWidget* w : chips_) {
        lay_->removeWidget(w);
        w->hide();
        w->setObjectName(QString());
        w->deleteLater();
    }
    chips_.clear();
    // The hint shows only while no column is grouped.
    hint_->setVisible(titles.isEmpty());
    for (int i = 0; i < titles.size(); ++i) {
        if (i > 0) {
            auto* sep = new QLabel(QStringLiteral("\u203A"), this);
            // Inserting at count() - 1 puts each widget before the trailing stretch, so the chips
            // pack to the left.
            lay_->insertWidget(lay_->count() - 1, sep);
            chips_.push_back(sep);
        }
        // A position that descending does not cover counts as ascending.
        const bool desc = i < int(descending.size()) && descending[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("group_%1").arg(i));
        b->setText(titles[i] + (desc ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25B2")));
        b->setToolTip(QStringLiteral("Inverseaza ordinea grupelor"));
        // i is captured by value, so each button reports the position it had when the chips were
        // built.
        connect(b, &QToolButton::clicked, this, [this, i] { emit orderToggled(i); });
        auto* x = new QToolButton(this);
        x->setObjectName(QStringLiteral("ungroup_%1").arg(i));
        x->setText(QStringLiteral("\u00D7"));
        x->setAutoRaise(true);
        x->setToolTip(QStringLiteral("Nu mai grupa dupa ") + titles[i]);
        connect(x, &QToolButton::clicked, this, [this, i] { emit removeRequested(i); });
        lay_->insertWidget(lay_->count() - 1, b);
        lay_->insertWidget(lay_->count() - 1, x);
        chips_.push_back(b);
        chips_.push_back(x);
    }
}

bool GroupingBox::accepts(const QDropEvent* event) const
{
    // Titles of this grid only (a drop that names no source comes from no other grid of the program).
    return event->mimeData()->hasFormat(GridHeader::mimeType()) &&
           (!source_ || !event->source() || event->source() == source_);
}

void GroupingBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupingBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (accepts(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupingBox::dropEvent(QDropEvent* event)
{
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    bool ok = false;
    // The payload is the column number as text; when it does not parse, the drop returns without
    // being accepted.
    const int column = event->mimeData()->data(GridHeader::mimeType()).toInt(&ok);
    if (!ok) return;
    event->acceptProposedAction();
    emit columnDropped(column);
}

}  // namespace vx::ui
