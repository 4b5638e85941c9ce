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
