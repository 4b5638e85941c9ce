/*
 * Shows the wait cursor from construction to destruction. Both the setting and the restoring are
 * skipped when no GUI application exists, so each restore matches a set.
 */
#include "platform/core/busy.h"

#include <QCursor>
#include <QGuiApplication>

namespace vx {

BusyCursor::BusyCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace vx
