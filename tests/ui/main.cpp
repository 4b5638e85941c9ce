// gtest main on the program's own application object (offscreen platform).
#include <gtest/gtest.h>

#include "platform/ui/messagebox.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    vx::ui::Application app(argc, argv);
    app.setApplicationDisplayName("Vorbalix");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
