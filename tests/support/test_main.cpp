// gtest main for test programs that need a QApplication; the offscreen
// platform is chosen before the application is constructed.
#include <QApplication>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's users, the demo databases and ANAF keep Bucharest's
    // calendar: "today" must be the same day for the tests and the server,
    // also in the hours when UTC is still on the day before.
    qputenv("TZ", "Europe/Bucharest");
    tzset();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
