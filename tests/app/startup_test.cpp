#include <QWidget>

#include "app_fixture.h"
#include "startup/startup.h"

TEST(Startup, CreatesTheSixteenModulesOnceInTheirOrder)
{
    vx::test::Databases dbs = vx::test::freshDatabases("startup");
    vx::test::writeSettings(dbs.general());
    vx::app::forgetModules();
    vx::app::createModules({});

    const QStringList expected = {"dmCon",      "fMenueTransp",   "feTransp",       "fProcAnaf",
                                  "fLocalitateJudet", "fTransportatori", "fArticole", "fGenCPV",
                                  "fGenNC",     "dmProcAnaf",     "fCertifDigitale", "fProcUtile",
                                  "fMailUIT",   "fAnafETransp",   "feTranspLocIncDesc", "fModifVehicul"};
    EXPECT_EQ(vx::app::moduleOrder(), expected);
    EXPECT_EQ(vx::app::moduleNames(), expected);
    EXPECT_EQ(vx::app::module("dmCon"), dmCon);
    EXPECT_EQ(vx::app::module("fMenueTransp"), fMenueTransp);
    // Nothing but the menu is shown by the start-up; data modules are no windows.
    for (const QString& name : expected) {
        auto* w = qobject_cast<QWidget*>(vx::app::module(name));
        EXPECT_EQ(w == nullptr, name.startsWith("dm")) << name.toStdString();
        if (w)
            EXPECT_FALSE(w->isVisible()) << name.toStdString();
    }
    for (auto it = expected.crbegin(); it != expected.crend(); ++it)
        delete vx::app::module(*it);
    vx::app::forgetModules();
}
