/*
 * Checks the shell layer's recording hook: nested recorders each capture the calls made while they
 * are innermost. Without a recorder, the real path refuses targets that are empty or do not exist.
 */
#include <gtest/gtest.h>

#include "platform/shell/shell.h"

using vx::shell::ShellRecorder;

TEST(Shell, RecorderSeesEveryCallInOrderAndRestoresThePreviousHook)
{
    ShellRecorder outer;
    {
        ShellRecorder inner;
        EXPECT_TRUE(vx::shell::openUrl("https://example.invalid/help.pdf"));
        EXPECT_TRUE(vx::shell::printFile("/tmp/a.pdf"));
        ASSERT_EQ(inner.calls().size(), 2);
        EXPECT_EQ(inner.calls()[0].verb, "open");
        EXPECT_EQ(inner.calls()[0].showCommand, vx::shell::ShowNormal);
        EXPECT_EQ(inner.calls()[1].verb, "print");
        EXPECT_EQ(inner.calls()[1].target, "/tmp/a.pdf");
    }
    vx::shell::openFile("", vx::shell::ShowHidden);
    ASSERT_EQ(outer.calls().size(), 1);
    EXPECT_EQ(outer.calls()[0].showCommand, vx::shell::ShowHidden);
}

TEST(Shell, WithoutAHookAnEmptyOrMissingFileIsRefused)
{
    EXPECT_FALSE(vx::shell::execute("open", ""));
    EXPECT_FALSE(vx::shell::execute("open", "/nonexistent/vorbalix/file.pdf", vx::shell::ShowHidden));
}
