#include <QApplication>
#include <QEvent>

#include "app/fmenuetransp.h"
#include "platform/ui/messagebox.h"
#include "startup/startup.h"

namespace {

// Closing the main window ends the program, whatever else is open.
class MainWindowCloser : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            QApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Taken before the application object removes the options it knows.
    const QStringList arguments = vx::app::takeStartArguments(argc, argv);
    vx::ui::Application app(argc, argv);
    vx::ui::installErrorDialog(app);
    app.setQuitOnLastWindowClosed(false);
    vx::app::createModules(arguments);
    if (!fMenueTransp)
        return 1;
    MainWindowCloser closer;
    fMenueTransp->installEventFilter(&closer);
    fMenueTransp->show();
    return app.exec();
}
