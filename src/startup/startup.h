#pragma once
#include <QStringList>

namespace vx::app {

// Creates the sixteen modules once, in their fixed order, each reachable by
// name; an exception while one is created is reported and the next follows.
// `arguments` are the command-line arguments after the program name.
void createModules(const QStringList& arguments);

// The fixed creation order.
const QStringList& moduleOrder();

// The program's arguments after its name, taken from the command line before
// the application object reads it. Exactly five arguments (server, database,
// port, operator code, password) are all the program's: the application
// object then gets none of them (argc becomes 1), so that an argument such as
// "-reverse" is never taken for one of its options, and the password is
// wiped from the process's argument list (/proc/<pid>/cmdline).
QStringList takeStartArguments(int& argc, char** argv);

}  // namespace vx::app
