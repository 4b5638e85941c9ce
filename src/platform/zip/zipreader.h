#pragma once
// ZIP archives held in memory: reading the members of an archive that came
// over the network, and building one (for stand-ins and tests).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

namespace vx::zip {

// The largest member read into memory; a larger one is refused.
inline constexpr qsizetype kMaxMemberBytes = qsizetype(100) * 1024 * 1024;

// Reads an archive from a buffer that the reader copies; nothing touches the
// disk. Every failure throws vx::Error.
class ZipReader {
public:
    // Throws "Arhiva ZIP invalida: <reason>" when the bytes are not a ZIP archive.
    explicit ZipReader(const QByteArray& archive);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    int count() const;
    QString nameAt(int index) const;
    // The bytes of the member of that name, found without regard to letter
    // case. Throws "Fisierul <name> nu exista in arhiva ZIP" when there is none,
    // and refuses a member larger than kMaxMemberBytes.
    QByteArray read(const QString& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An archive of the given members (name, bytes), deflated, in order.
QByteArray buildArchive(const QList<QPair<QString, QByteArray>>& members);

}  // namespace vx::zip
