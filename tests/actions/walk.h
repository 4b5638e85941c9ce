#pragma once
// The road of a declaration end to end, through the program's windows: search,
// a new declaration for a document that needs a UIT, its notification, state,
// correction, vehicle change and confirmation, then a second declaration that
// is notified and deleted, and ANAF's message list. Every step checks the
// answer memo, the action log and what the windows show.
#include <QString>

#include "program.h"

namespace vx::walk {

struct WalkOptions {
    QString nrDoc = "AVC-1001";  // a document that needs a UIT, of a Romanian partner
    bool useAnafApi = true;      // bearer token; false: client certificate
    QString shotDir;             // pictures of the windows; empty: none
    QString shotPrefix;          // put before each picture's name
};

// Runs the walk on a program that is logged in with the workspace shown.
// `boxes` records the program's message boxes. Returns the number of failed
// checks (each also handed to report.fail).
int runWalk(const WalkOptions& options, vx::ui::MessageRecorder& boxes, const Report& report);

}  // namespace vx::walk
