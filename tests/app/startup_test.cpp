/*
 * Start-up tests. createModules is checked for the list and order of the modules it builds. A
 * separate probe process is started the way the program starts, to check how the five start
 * arguments are taken before Qt sees them and what stays in the process's argument list.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QWidget>

#include "app_fixture.h"
#include "startup/startup.h"

TEST(Startup, CreatesTheSixteenModulesOnceInTheirOrder)
{
    vx::test::Databases dbs = vx::test::freshDatabases("startup");
    vx::test::writeSettings(dbs.general());
    vx::app::forgetModules();
    // No arguments are passed, so only the building of the modules is under test here.
    vx::app::createModules({});

    const QStringList expected = {"dmCon",      "fMenueTransp",   "feTransp",       "fProcAnaf",
                                  "fLocalitateJudet", "fTransportatori", "fArticole", "fGenCPV",
                                  "fGenNC",     "dmProcAnaf",     "fCertifDigitale", "fProcUtile",
                                  "fMailUIT",   "fAnafETransp",   "feTranspLocIncDesc", "fModifVehicul"};
    EXPECT_EQ(vx::app::moduleOrder(), expected);
    EXPECT_EQ(vx::app::moduleNames(), expected);
    EXPECT_EQ(vx::app::module("dmCon"), dmCon);
    EXPECT_EQ(vx::app::module("fMenueTransp"), fMenueTransp);
    // Nothing but the menu is shown by the start-up; data modules and the
    // ANAF service are no windows.
    for (const QString& name : expected) {
        auto* w = qobject_cast<QWidget*>(vx::app::module(name));
        // The modules that are not widgets are exactly those starting with "dm", plus fProcAnaf.
        EXPECT_EQ(w == nullptr, name.startsWith("dm") || name == "fProcAnaf") << name.toStdString();
        if (w)
            EXPECT_FALSE(w->isVisible()) << name.toStdString();
    }
    // The modules are deleted in reverse order of creation and then forgotten, so later tests
    // start from an empty registry.
    for (auto it = expected.crbegin(); it != expected.crend(); ++it)
        delete vx::app::module(*it);
    vx::app::forgetModules();
}

struct ArgumentsCase {
    QStringList given;
    // An empty secret marks a four-argument case, which only checks that the arguments were taken.
    QString secret;  // must not be in the process's argument list; empty: none
};

// "-reverse", "-style" and "-platform" are Qt options. They must come back as plain arguments,
// while Qt gets none of them and the layout stays left-to-right. The fifth argument must not
// appear in /proc/self/cmdline, although the port "5432" still does.
TEST(Startup, FiveArgumentsAreTakenBeforeQtAndThePasswordLeavesTheArgumentList)
{
    const ArgumentsCase cases[] = {
        {{"127.0.0.1", "quv1", "5432", "QUV", "-reverse"}, "-reverse"},
        {{"srv", "-style", "5432", "-platform", "Parola,Secreta 1"}, "Parola,Secreta 1"},
        {{"srv", "quv1", "5432", "QUV"}, ""},
    };
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(c.given.join(' ').toStdString());
        QProcess p;
        p.start(VX_ARGUMENTS_PROBE, c.given);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        EXPECT_EQ(out["arguments"].toArray(), QJsonArray::fromStringList(c.given));
        if (c.secret.isEmpty())
            continue;
        EXPECT_EQ(out["qtArguments"].toArray(), QJsonArray()) << "Qt must see none of the five";
        EXPECT_FALSE(out["rightToLeft"].toBool());
        EXPECT_FALSE(out["cmdline"].toString().contains(c.secret)) << out["cmdline"].toString().toStdString();
        EXPECT_TRUE(out["cmdline"].toString().contains("5432"));
    }
}
