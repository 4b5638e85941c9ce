#pragma once
// A disk of a few KiB (a tmpfs mounted on a temporary folder), full or
// read-only, for the faults of writing that a user meets: no space left, a
// read-only disk. Mounting needs root (CAP_SYS_ADMIN); isValid() says
// whether it was mounted.
#include <QString>
#include <QTemporaryDir>

class SmallDisk {
public:
    enum class Access { Writable, ReadOnly };
    // kib: the size of the disk; before (optional) is written to `file`
    // before a read-only disk is remounted so.
    explicit SmallDisk(int kib, Access access = Access::Writable, const QString& file = {},
                       const QByteArray& before = {});
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isValid() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // The names in the folder, hidden ones included, sorted.
    QStringList entries() const;

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
