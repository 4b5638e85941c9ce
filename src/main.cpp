#include <QApplication>

#include "app/fmenuetransp.h"
#include "platform/core/memory.h"
#include "platform/core/privatefile.h"
#include "platform/ui/messagebox.h"
#include "startup/startup.h"

int main(int argc, char** argv)
{
    vx::giveLargeBlocksBack();
    // Taken before the application object removes the options it knows.
    const QStringList arguments = vx::app::takeStartArguments(argc, argv);
    // A write past the file-size limit fails with its error, whichever file it is.
    vx::ignoreFileSizeSignal();
    vx::ui::Application app(argc, argv);
    vx::ui::installErrorDialog(app);
    app.setQuitOnLastWindowClosed(false);
    vx::app::createModules(arguments);
    if (!fMenueTransp)
        return 1;
    // Closing the main window ends the program, whatever else is open.
    QObject::connect(fMenueTransp, &TfMenueTransp::closed, &app, &QApplication::quit);
    fMenueTransp->show();
    return app.exec();
}
