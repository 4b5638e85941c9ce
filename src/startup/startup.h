#pragma once
#include <QStringList>

namespace vx::app {

// Creates the sixteen modules once, in their fixed order, each reachable by
// name; an exception while one is created is reported and the next follows.
// `arguments` are the command-line arguments after the program name.
void createModules(const QStringList& arguments);

// The fixed creation order.
const QStringList& moduleOrder();

}  // namespace vx::app
