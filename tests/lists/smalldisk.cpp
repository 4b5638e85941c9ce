/*
 * Mounts a size-limited tmpfs over a temporary folder, can seed one file in it and then remount it
 * read-only. The destructor detaches the mount before the folder itself is removed.
 */
#include "smalldisk.h"

#include <sys/mount.h>

#include <QDir>
#include <QFile>

SmallDisk::SmallDisk(int kib, Access access, const QString& file, const QByteArray& before)
{
    if (!dir_.isValid()) return;
    const QByteArray target = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
    // mount returns 0 on success. Without privilege it fails, and the object reports itself
    // invalid.
    mounted_ = ::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) == 0;
    if (!mounted_) return;
    if (!file.isEmpty()) {
        QFile f(filePath(file));
        if (f.open(QIODevice::WriteOnly)) f.write(before);
    }
    if (access == Access::ReadOnly)
        ::mount("tmpfs", target.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.constData());
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files are still open. It runs before dir_ is destroyed, so
    // the folder is removed from the disk beneath.
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QStringList SmallDisk::entries() const
{
    QStringList names = QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
