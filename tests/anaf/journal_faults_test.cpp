// The journal of requests to ANAF on a disk that fails it: a journal that is
// a symbolic link, the file-size limit, a folder that cannot be flushed. Each
// is a failed write or read of the journal, with its cause, and no request
// leaves; none changes another file or ends the program.
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "anaf/anafjournal.h"
#include "anaf_fixture.h"
#include "child.h"
#include "platform/core/settings.h"

namespace vx::anaf::test {
namespace {

using vx::test::becomeAnotherUser;
using vx::test::errorInChild;
using vx::test::limitFileSize;

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

JournalEntry entry()
{
    return {.id = "u-BC-7001",
            .company = {.cif = "12345678", .database = "quv1"},
            .action = JournalAction::ETranspUpload,
            .urlMod = "prod",
            .dataDoc = QDate(2024, 10, 26),
            .tipDoc = "B_Casa",
            .nrDoc = "BC-7001",
            .scv = 1,
            .xml = "<eTransport/>"};
}

}  // namespace

// A journal that is a symbolic link (here to the settings file) stops the
// declaration before anything is sent, and the file it points to keeps its
// rights.
TEST_F(AnafTest, AJournalThatIsASymbolicLinkStopsTheRequest)
{
    const QString settings = vx::Settings::filePath();
    const QString journalFile = journal::filePath();
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(settings, journalFile));
    const DeclKey k = newDeclaration("T-LINK");
    const QString error = errorOf([&] { call(Op::Upload, Route::Bearer, k, ""); });
    EXPECT_TRUE(error.contains(journalFile)) << error.toStdString();
    EXPECT_TRUE(error.contains("nu este un fisier obisnuit")) << error.toStdString();
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(actions(k, "actiune").empty());
    EXPECT_EQ(modeOf(settings), 0644u);
    EXPECT_TRUE(QFileInfo(journalFile).isSymLink());
}

// The file-size limit and a folder that cannot be flushed are failed writes
// of the journal: the request is not sent, and the program goes on.
TEST(JournalFaults, ALimitOrAnUnflushedFolderStopsTheRequest)
{
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    struct Case {
        const char* what;
        QString folder;
        std::function<void()> inChild;
        QString cause;
    };
    const QString blind = dir.filePath("orb");
    ASSERT_TRUE(QDir().mkpath(blind));
    if (::geteuid() == 0) ASSERT_EQ(::chown(QFile::encodeName(blind).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(blind).constData(), 0333), 0);
    const Case cases[] = {
        {"file-size limit", dir.filePath("limita"), [] { limitFileSize(16); },
         "fisierul depaseste marimea permisa (File too large)"},
        {"folder not flushed", blind, [] { becomeAnotherUser(); },
         "folderul nu poate fi scris pe disc: " + blind + ": acces interzis (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = errorInChild([&] {
            c.inChild();
            qputenv("VORBALIX_CONFIG", QFile::encodeName(c.folder + "/vorbalix.ini"));
            vx::Settings::reload();
            WriteAhead w(entry(), {});
        });
        EXPECT_TRUE(error.contains("nu a fost trimisa")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.cause)) << error.toStdString();
    }
    ::chmod(QFile::encodeName(blind).constData(), 0700);
}

}  // namespace vx::anaf::test
