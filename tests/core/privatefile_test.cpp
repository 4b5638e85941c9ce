// Private files (the journal of requests to ANAF): faults of the disk and of
// the file's place are failed writes and reads, never a crash or a change to
// another file.
#include "platform/core/privatefile.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "child.h"
#include "platform/core/error.h"

namespace {

using vx::test::becomeAnotherUser;
using vx::test::errorInChild;
using vx::test::limitFileSize;

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A file in the private file's place that is a symbolic link is refused by
// the reader and the writer: the file it points to keeps its bytes and rights.
TEST(PrivateFile, ASymbolicLinkIsRefusedNotFollowed)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("vorbalix.ini");
    const QString journal = dir.filePath("vorbalix.jurnal-anaf.json");
    {
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[database]\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(settings, journal));
    for (const auto& [what, run] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"read", [&] { vx::readPrivateFile(journal); }},
             {"write", [&] { vx::writePrivateFile(journal, "[]"); }}}) {
        SCOPED_TRACE(what);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const vx::Error& e) {
            EXPECT_EQ(e.message(), "nu este un fisier obisnuit: " + journal +
                                       ": este o legatura simbolica (Too many levels of symbolic links)");
        }
        EXPECT_EQ(modeOf(settings), 0644u);
        QFile f(settings);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "[database]\n");
        EXPECT_TRUE(QFileInfo(journal).isSymLink());
    }
}

// The file-size limit and a folder that cannot be flushed to the disk are
// failed writes, with the cause; the process goes on (no SIGXFSZ).
TEST(PrivateFile, ALimitOrAnUnflushedFolderIsAFailedWrite)
{
    QTemporaryDir dir;
    const QString big = dir.filePath("limit/jurnal.json");
    const QString limited = errorInChild([&] {
        limitFileSize(4096);
        vx::writePrivateFile(big, QByteArray(65536, 'x'));
    });
    EXPECT_TRUE(limited.startsWith("fisierul nou nu poate fi scris: " + big + ".tmp-")) << limited.toStdString();
    EXPECT_TRUE(limited.endsWith(": fisierul depaseste marimea permisa (File too large)")) << limited.toStdString();
    EXPECT_FALSE(QFile::exists(big));

    // A folder its user may write but not read: the new file is renamed in,
    // but the folder cannot be opened to flush the new name.
    const QString folder = dir.filePath("blind");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::geteuid() == 0) ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0333), 0);
    if (::geteuid() == 0) ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_EQ(errorInChild([&] {
                  becomeAnotherUser();
                  vx::writePrivateFile(folder + "/jurnal.json", "[]");
              }),
              "folderul nu poate fi scris pe disc: " + folder + ": acces interzis (Permission denied)");
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

}  // namespace
