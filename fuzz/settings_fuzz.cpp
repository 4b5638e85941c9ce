// Feeds arbitrary settings files to the settings reader: every file reads
// without failing, and a value written back (a certificate's password under
// a name that holds "=", a value with blanks, quotes and backslashes) reads
// again as written, next to whatever the file held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include <QFile>

#include "onlyvxerrors.h"
#include "platform/core/settings.h"

namespace {

QString settingsFile()
{
    static const QString path = [] {
        const QString p = QStringLiteral("/tmp/vx-settings-fuzz-%1.ini").arg(::getpid());
        qputenv("VORBALIX_CONFIG", QFile::encodeName(p));
        return p;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = settingsFile();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    vx::Settings::reload();
    const QString keys[] = {"database/password", "certificates/password/CN=Firma SRL.p12", "anaf/caFile", "folder",
                            "certificates/folder"};
    for (const QString& key : keys) vx::fuzz::expectOnlyVxErrors([&] { vx::Settings::value(key); });
    vx::Settings::dbStatementTimeout();
    vx::Settings::generalPort();

    // A value of the input's own bytes, without line breaks (refused by the writer).
    QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 64)));
    value.remove('\n');
    value.remove('\r');
    const QString key = QStringLiteral("certificates/password/CN=Firma SRL.p12");
    const QString before = vx::Settings::value(QStringLiteral("database/password"), QStringLiteral("\x01"));
    vx::Settings::setValue(key, value);
    vx::Settings::reload();
    if (vx::Settings::value(key) != value) std::abort();
    if (vx::Settings::value(QStringLiteral("database/password"), QStringLiteral("\x01")) != before) std::abort();
    return 0;
}
