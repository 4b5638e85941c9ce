#include "program_data.h"

#include <QApplication>

namespace vx::test {

TdmCon* startDataModule(const std::string& tag, std::unique_ptr<Databases>& dbs,
                        std::unique_ptr<vx::ui::MessageRecorder>& boxes)
{
    static bool installed = false;
    if (!installed) {
        vx::ui::installErrorDialog(*qApp);
        installed = true;
    }
    dbs = std::make_unique<Databases>(freshDatabases(tag));
    writeSettings(dbs->general());
    boxes = std::make_unique<vx::ui::MessageRecorder>();
    auto* con = new TdmCon;
    con->conQuv->setServer("127.0.0.1");
    con->conQuv->setPort(PgEnv::get().port);
    con->conQuv->setDatabase(QString::fromStdString(dbs->company()));
    return con;
}

}  // namespace vx::test
