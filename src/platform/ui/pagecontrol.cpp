#include "platform/ui/pagecontrol.h"

#include <QEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace vx::ui {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {}

bool PageControl::event(QEvent* e)
{
    if (e->type() != QEvent::LayoutRequest || !isVisible() || testAttribute(Qt::WA_UpdatesDisabled))
        return QTabWidget::event(e);
    const auto* pages = findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    const QRect pageArea = pages ? pages->geometry() : QRect(), tabs = tabBar()->geometry();
    // The base class lays the control out again and asks for a repaint of all of it.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    const bool handled = QTabWidget::event(e);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (!pages || pages->geometry() != pageArea || tabBar()->geometry() != tabs) update();
    return handled;
}

}  // namespace vx::ui
