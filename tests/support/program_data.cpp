/*
 * Sets up each window test's databases, settings file and data module, and drives modal windows
 * from inside their own event loop. startDataModule needs a QApplication already built, as it
 * installs the error dialog on qApp.
 */
#include "program_data.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace vx::test {

TdmCon* startDataModule(const std::string& tag, std::unique_ptr<Databases>& dbs,
                        std::unique_ptr<vx::ui::MessageRecorder>& boxes, const std::string& databaseLines)
{
    // Installed once per process, however many tests call this.
    static bool installed = false;
    if (!installed) {
        vx::ui::installErrorDialog(*qApp);
        installed = true;
    }
    dbs = std::make_unique<Databases>(freshDatabases(tag));
    writeSettings(dbs->general(), databaseLines);
    boxes = std::make_unique<vx::ui::MessageRecorder>();
    auto* con = new TdmCon;
    con->conQuv->setServer("127.0.0.1");
    con->conQuv->setPort(PgEnv::get().port);
    con->conQuv->setDatabase(QString::fromStdString(dbs->company()));
    return con;
}

bool withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    bool acted = false;
    QTimer timer;
    timer.setInterval(5);
    // Fires only while open() runs an event loop, such as a modal exec(); acted stops act from
    // running twice.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && !acted && w->isVisible()) {
            acted = true;
            timer.stop();
            act(w);
        }
    });
    timer.start();
    open();
    timer.stop();
    return acted;
}

}  // namespace vx::test
