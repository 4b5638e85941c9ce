#pragma once
// The whole program, created as the start-up creates it, logged in and
// driven through its windows: what the end-to-end walk and the action tests
// share. Nothing here knows of a test framework: a failed check is handed to
// the caller's report.
#include <functional>
#include <memory>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

#include "platform/ui/messagebox.h"

class QWidget;

namespace vx::walk {

// The sixteen modules of a run, created in their fixed order with the
// command-line arguments; deleted in the reverse order.
class Program {
public:
    explicit Program(const QStringList& arguments);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the menu (which logs in) and then the documents workspace from it.
    void loginAndOpenWorkspace();
};

// Where the checks of a walk go.
struct Report {
    std::function<void(const QString& failure)> fail;
    std::function<void(const QString& step)> step;  // may be empty
};

// Runs `act` on the first modal window shown while `open` runs; false when
// none was shown.
bool withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

// One row of a query on the company database, through the program's own
// connection; field values as text (empty for null). No row: empty list.
QStringList queryRow(const QString& sql, const QVariantList& params = {});

// Saves a picture of a window into `dir` (created when missing) as name.png;
// returns the file's path (empty when dir is empty).
QString saveShot(QWidget* window, const QString& dir, const QString& name);

// The lines of a plain text editor.
QStringList lines(const QString& text);

}  // namespace vx::walk
