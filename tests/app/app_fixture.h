#pragma once
// A logged-out program over fresh copies of the two databases: the data module
// and the menu, created as the start-up creates them.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "app/modules.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool installed = false;
        if (!installed) {
            vx::ui::installErrorDialog(*qApp);
            installed = true;
        }
        dbs = std::make_unique<vx::test::Databases>(vx::test::freshDatabases("app"));
        vx::test::writeSettings(dbs->general());
        recorder = std::make_unique<vx::ui::MessageRecorder>();
        con = std::make_unique<TdmCon>();
    }

    void TearDown() override
    {
        menu.reset();
        con.reset();
        vx::app::forgetModules();
        recorder.reset();
        dbs.reset();
    }

    // The five arguments of a login to the test copy of the company database.
    QStringList argsFor(const QString& user, const QString& password) const
    {
        return {"127.0.0.1", QString::fromStdString(dbs->company()),
                QString::number(vx::test::PgEnv::get().port), user, password};
    }

    // Creates the menu with the arguments and shows it, which logs in.
    void login(const QStringList& args)
    {
        menu = std::make_unique<TfMenueTransp>(args);
        menu->show();
    }

    std::string company() const { return dbs->company(); }
    std::string general() const { return dbs->general(); }

    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> recorder;
    std::unique_ptr<TdmCon> con;
    std::unique_ptr<TfMenueTransp> menu;
};
