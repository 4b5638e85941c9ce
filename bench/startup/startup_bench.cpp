// Start to the menu shown: the program's own start-up steps (application,
// modules, the menu shown, logged in and painted) in a new process each time,
// against a bare Qt window started the same way, in turn so that both see the
// same machine load. Prints the first, median and worst time of each and
// their ratios; no pass/fail.
// Usage: vx_bench_startup [repetitions]   (VX_PGHOST/VX_PGPORT: an existing
// cluster; DISPLAY: an X server such as Xvfb, else the offscreen platform)
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "app/fmenuetransp.h"
#include "bench_stats.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"
#include "startup/startup.h"

namespace {

// Says "shown" on stdout once the window has painted, and ends the process
// there: what follows is not the start-up's.
class FirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setFixedSize(319, 311);
    FirstPaint paint;
    w.installEventFilter(&paint);
    w.show();
    return app.exec();
}

// The steps of the program's main().
int menu(int argc, char** argv)
{
    vx::ui::Application app(argc, argv);
    vx::ui::installErrorDialog(app);
    app.setQuitOnLastWindowClosed(false);
    vx::app::createModules(app.arguments().mid(2));
    if (!fMenueTransp) return 1;
    FirstPaint paint;
    fMenueTransp->installEventFilter(&paint);
    fMenueTransp->show();
    return app.exec();
}

// Milliseconds from starting the process to its "shown".
double runChild(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), args);
    QByteArray out;
    while (!out.contains("shown\n")) {
        if (!p.waitForReadyRead(30000)) {
            std::fprintf(stderr, "the child %s did not show its window: %s\n", qPrintable(args.join(' ')),
                         out.constData());
            std::exit(2);
        }
        out += p.readAllStandardOutput();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(-1);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && std::string(argv[1]) == "--bare") return bareWindow(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--menu") return menu(argc, argv);

    QCoreApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    vx::test::Databases dbs = vx::test::freshDatabases("bench");
    vx::test::writeSettings(dbs.general());
    const QStringList login = {
        "--menu", "127.0.0.1", QString::fromStdString(dbs.company()), QString::number(vx::test::PgEnv::get().port),
        "QUV",    "qpx"};
    std::printf("platform: %s\n", qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                      ? qPrintable("xcb on " + qEnvironmentVariable("DISPLAY"))
                                      : qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM")));
    vx::bench::Series bare("bare Qt window"), start("start to the menu shown");
    for (int i = 0; i < reps; ++i) {
        // In turn, and each first every other time.
        if (i % 2) bare.add(runChild({"--bare"}));
        start.add(runChild(login));
        if (i % 2 == 0) bare.add(runChild({"--bare"}));
    }
    std::printf("\nStart-up benchmark (%d runs each, ms)\n", reps);
    vx::bench::printHeader();
    bare.print();
    start.print(&bare);
    std::printf("  goal: start to the menu <= 250 ms and <= 6x the bare window (median)\n");
    return 0;
}
