// The runner of ANAF's XSLT rules: one Java process kept across documents, started again when it stops, and a
// clear error when it cannot run.
#include "anaf-sandbox/xsltrunner.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace vx::sandbox::test {
namespace {

// The stylesheet prints the root element's name, a colon and the length of its string value, so
// "<a>xy</a>" gives "a:2" and an empty element "<b/>" gives "b:0".
const char* const kEcho = R"xsl(<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:value-of select="concat(name(*), ':', string-length(string(*)))"/></xsl:template>
</xsl:stylesheet>)xsl";

// The Java processes this test program started and has not yet reaped.
std::set<pid_t> javaChildren()
{
    std::set<pid_t> out;
    // Every numeric entry under /proc is a process; other entries such as "self" or "sys" fail the
    // all-digits check and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...
        const size_t close = line.rfind(')');
        // The command name sits in parentheses and may itself hold spaces or ')', so the state and
        // parent fields are read after the last ')' rather than by splitting the whole line.
        if (close == std::string::npos || line.find("(java)") == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        // A process counts only when its parent is this test program and it is not a zombie, so a
        // Java child that was killed but not yet reaped drops out of the set at once.
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() && state != 'Z')
            out.insert(std::stoi(name));
    }
    return out;
}

// Taking the difference with a snapshot taken before the runner exists keeps Java children left by
// earlier tests in the same program from being counted.
std::set<pid_t> startedSince(const std::set<pid_t>& before)
{
    std::set<pid_t> out;
    for (pid_t p : javaChildren())
        if (!before.count(p)) out.insert(p);
    return out;
}

TEST(XsltRunner, KeepsOneProcessAndStartsItAgainWhenItIsKilled)
{
    const std::set<pid_t> before = javaChildren();
    XsltRunner runner(kEcho, "echo");
    EXPECT_EQ(runner.transform("<a>xy</a>"), "a:2");
    const std::set<pid_t> first = startedSince(before);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(runner.transform("<b/>"), "b:0");
    // The second document must reuse the same process: the set of new children is unchanged after
    // it.
    EXPECT_EQ(startedSince(before), first) << "one process for every document";

    ::kill(*first.begin(), SIGKILL);
    // After the SIGKILL the next transform must still succeed, which needs the runner to notice
    // the dead process and start a fresh one; the single new child must then have a different PID.
    EXPECT_EQ(runner.transform("<c>z</c>"), "c:1");
    const std::set<pid_t> second = startedSince(before);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(*second.begin(), *first.begin());
}

TEST(XsltRunner, ADocumentItCannotReadIsAnErrorAndTheProcessGoesOn)
{
    const std::set<pid_t> before = javaChildren();
    XsltRunner runner(kEcho, "echo");
    EXPECT_EQ(runner.transform("<a/>"), "a:0");
    const std::set<pid_t> started = startedSince(before);
    try {
        runner.transform("<a>");
        // Reaching this line means transform returned a value for an unclosed element instead of
        // throwing.
        ADD_FAILURE() << "a document that is not well-formed was transformed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("echo cannot be run on the document"), std::string::npos) << e.what();
    }
    EXPECT_EQ(runner.transform("<ab>cd</ab>"), "ab:2");
    // The same set of children after the bad document shows that a document error did not restart
    // the Java process.
    EXPECT_EQ(startedSince(before), started);
}

TEST(XsltRunner, AStylesheetThatDoesNotCompileAndAMissingJavaAreErrors)
{
    // The stylesheet text is cut off before its root tag closes, so it cannot compile and the
    // first transform must throw.
    XsltRunner broken("<xsl:stylesheet version=\"2.0\"", "broken");
    EXPECT_THROW(broken.transform("<a/>"), std::runtime_error);

    // PATH is saved so it can be put back; when it is unset the saved value is the empty string.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    // With PATH pointing at a directory that does not exist, java cannot be found; the error must
    // say so and point the user at scripts/setup.
    XsltRunner runner(kEcho, "echo");
    std::string error;
    try {
        runner.transform("<a/>");
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    ::setenv("PATH", path.c_str(), 1);
    // PATH is restored before the checks run; if transform did not throw, error stays empty and
    // both finds fail.
    EXPECT_NE(error.find("Java cannot be started"), std::string::npos) << error;
    EXPECT_NE(error.find("scripts/setup"), std::string::npos) << error;
}

}  // namespace
}  // namespace vx::sandbox::test
