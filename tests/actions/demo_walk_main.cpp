// Walks the road of a declaration once through the program's windows, on the
// databases and ANAF addresses of the settings file in force, and saves
// pictures of the windows on the way.
//
//   vx_demo_walk SHOT_DIR SERVER DATABASE PORT OPERATOR PASSWORD [--certificate]
//
// Exit status 0 when every check passed, 1 otherwise.
#include <cstdio>

#include <QApplication>

#include "forms/fetransp.h"
#include "platform/ui/messagebox.h"
#include "program.h"
#include "walk.h"

int main(int argc, char** argv)
{
    vx::ui::Application app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 6) {
        std::fprintf(stderr, "usage: vx_demo_walk SHOT_DIR SERVER DATABASE PORT OPERATOR PASSWORD [--certificate]\n");
        return 2;
    }
    vx::ui::installErrorDialog(app);
    app.setQuitOnLastWindowClosed(false);

    // The boxes are recorded, not shown: the walk reads them.
    vx::ui::MessageRecorder boxes;
    int failures = 0;
    {
        vx::walk::Program program(args.mid(1, 5));
        program.loginAndOpenWorkspace();
        if (feTransp) {
            feTransp->resize(1280, 800);
            feTransp->raise();
        }
        vx::walk::WalkOptions o;
        o.shotDir = args.at(0);
        o.useAnafApi = !args.contains("--certificate");
        vx::walk::Report report;
        report.fail = [](const QString& f) { std::fprintf(stderr, "FAIL %s\n", qPrintable(f)); };
        report.step = [](const QString& s) { std::fprintf(stdout, "walk: %s\n", qPrintable(s)); };
        failures = vx::walk::runWalk(o, boxes, report);
    }
    std::fprintf(stdout, "walk: %s (%d failed checks); pictures in %s\n", failures ? "FAILED" : "done", failures,
                 qPrintable(args.at(0)));
    return failures ? 1 : 0;
}
