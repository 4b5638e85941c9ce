#pragma once
// The program's modules: each created once at start-up and reachable by its
// name for the life of the process.
#include <QObject>
#include <QString>
#include <QStringList>

namespace vx::app {

void registerModule(QObject* module);  // by its objectName
QObject* module(const QString& name);  // nullptr when not created
QStringList moduleNames();             // in creation order
void forgetModules();                  // tests that build a fresh set

// Shows a window non-modally, or brings it to the front when it is open.
void showWindow(const QString& name);

}  // namespace vx::app
