/*
 * Keeps a process-wide list of modules held by QPointer, in registration order, and finds them by
 * objectName. Destroyed modules turn null, are skipped by every lookup and stay listed until
 * forgetModules.
 */
#include "app/modules.h"

#include <QPointer>
#include <QWidget>
#include <vector>

namespace vx::app {
namespace {

std::vector<QPointer<QObject>>& registry()
{
    static std::vector<QPointer<QObject>> r;
    return r;
}

}  // namespace

void registerModule(QObject* m) { registry().emplace_back(m); }

QObject* module(const QString& name)
{
    // With duplicate names, the first module registered wins.
    for (const auto& m : registry())
        if (m && m->objectName() == name)
            return m;
    return nullptr;
}

QStringList moduleNames()
{
    QStringList names;
    for (const auto& m : registry())
        if (m)
            names << m->objectName();
    return names;
}

void forgetModules() { registry().clear(); }

void showWindow(const QString& name)
{
    auto* w = qobject_cast<QWidget*>(module(name));
    if (!w)
        return;
    if (w->isMinimized())
        w->showNormal();
    else
        w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace vx::app
