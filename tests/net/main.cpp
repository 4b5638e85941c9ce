#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "platform/core/settings.h"

// Every test process gets its own empty settings file.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("VORBALIX_CONFIG", (dir.path() + "/vorbalix.ini").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    vx::Settings::reload();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
