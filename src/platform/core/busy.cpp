#include "platform/core/busy.h"

#include <QApplication>
#include <QCursor>

namespace vx {

BusyCursor::BusyCursor()
{
    if (qApp)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor()
{
    if (qApp)
        QApplication::restoreOverrideCursor();
}

}  // namespace vx
