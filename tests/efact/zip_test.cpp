// Reading archive members from memory.
#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/zip/zipreader.h"

namespace {

using vx::zip::ZipReader;

TEST(ZipReader, ReadsMembersByNameWithoutRegardToCase)
{
    const QByteArray binary("\x00\x01\xff\x7f", 4);
    const QByteArray zip = vx::zip::buildArchive({{"5001.XML", "<Invoice/>"}, {"semnatura_5001.xml", binary}});
    const ZipReader r(zip);
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(r.nameAt(0), "5001.XML");
    EXPECT_EQ(r.read("5001.xml"), "<Invoice/>");
    EXPECT_EQ(r.read("SEMNATURA_5001.XML"), binary);
}

// Sizes of a member as the central directory declares them (compressed,
// uncompressed), rewritten to claim another uncompressed size.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    const qsizetype central = zip.indexOf("PK\x01\x02");
    const qsizetype local = zip.indexOf("PK\x03\x04");
    for (const qsizetype at : {central + 24, local + 22})
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    return zip;
}

TEST(ZipReader, MembersAreBoundedByWhatIsReadNotWhatIsDeclared)
{
    const auto message = [](const QByteArray& zip, const char* member) {
        try {
            ZipReader(zip).read(member);
            return QString("read");
        } catch (const vx::Error& e) {
            return vx::exceptionMessage(e);
        }
    };
    // Over the limit once inflated.
    const QByteArray huge = vx::zip::buildArchive({{"mare.xml", QByteArray(vx::zip::kMaxMemberBytes + 1, ' ')}});
    EXPECT_EQ(message(huge, "mare.xml"), "Fisierul mare.xml din arhiva ZIP depaseste 100 MB");
    // A declared size of nearly 4 GiB allocates nothing: refused as too large.
    const QByteArray small = vx::zip::buildArchive({{"a.xml", "<Invoice/>"}});
    EXPECT_EQ(message(withDeclaredSize(small, 0xFFFFFFF0u), "a.xml"), "Fisierul a.xml din arhiva ZIP depaseste 100 MB");
    // A declared size that does not match the bytes inflated is no valid member.
    EXPECT_TRUE(message(withDeclaredSize(small, 3), "a.xml").startsWith("Arhiva ZIP invalida"));
    EXPECT_TRUE(message(withDeclaredSize(small, 4000), "a.xml").startsWith("Arhiva ZIP invalida"));
}

TEST(ZipReader, FailuresAreErrors)
{
    struct Case {
        QByteArray bytes;
        const char* member;
        const char* message;
    } cases[] = {
        {"not a zip at all", nullptr, "Arhiva ZIP invalida"},
        {{}, nullptr, "Arhiva ZIP invalida"},
        {vx::zip::buildArchive({{"a.xml", "x"}}), "b.xml", "Fisierul b.xml nu exista in arhiva ZIP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            const ZipReader r(c.bytes);
            r.read(c.member);
            ADD_FAILURE() << "no error";
        } catch (const vx::Error& e) {
            EXPECT_TRUE(vx::exceptionMessage(e).startsWith(c.message)) << vx::exceptionMessage(e).toStdString();
        }
    }
    // A cut archive is refused, not read short.
    const QByteArray whole = vx::zip::buildArchive({{"a.xml", QByteArray(5000, 'a')}});
    EXPECT_THROW(ZipReader(whole.left(whole.size() / 2)), vx::Error);
}

}  // namespace
