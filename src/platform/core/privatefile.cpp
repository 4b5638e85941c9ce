#include "platform/core/privatefile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include "platform/core/error.h"

namespace vx {
namespace {

Q_LOGGING_CATEGORY(lcFile, "vx.core.file", QtInfoMsg)

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void raise(const QString& step, const QString& path, int error)
{
    throw Error(QStringLiteral("%1 %2: %3").arg(step, path, fileErrorReason(error)));
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Closes a descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Creates a file's folder when it is missing, or raises the reason it cannot be.
void ensureFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) return;
    if (info.exists()) raise(QStringLiteral("folderul nu poate fi creat:"), folder, ENOTDIR);
    if (!QDir().mkpath(folder)) {
        const int error = ::mkdir(nativePath(folder).constData(), 0700) == 0 ? 0 : errno;
        if (error != 0) raise(QStringLiteral("folderul nu poate fi creat:"), folder, error);
    }
}

}  // namespace

QString fileErrorReason(int error)
{
    const char* lead = nullptr;
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            lead = "nu mai este spatiu pe disc";
            break;
        case EFBIG:
            lead = "fisierul depaseste marimea permisa";
            break;
        case EACCES:
        case EPERM:
            lead = "acces interzis";
            break;
        case EROFS:
            lead = "discul poate fi doar citit";
            break;
        case ENOENT:
        case ENOTDIR:
            lead = "folderul nu exista";
            break;
        case ELOOP:
            lead = "este o legatura simbolica";
            break;
        case EIO:
            lead = "eroare de citire sau scriere pe disc";
            break;
        default:
            return systemReason(error);
    }
    return QStringLiteral("%1 (%2)").arg(QLatin1String(lead), systemReason(error));
}

void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

FileLock::FileLock(const QString& lockPath, std::chrono::milliseconds wait)
{
    ensureFolder(QFileInfo(lockPath).absolutePath());
    fd_ = ::open(nativePath(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kOwnerOnly);
    if (fd_ < 0) raise(QStringLiteral("fisierul de blocare nu poate fi deschis:"), lockPath, errno);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd_);
            raise(QStringLiteral("fisierul nu poate fi blocat:"), lockPath, error);
        }
        if (!told) {
            qCInfo(lcFile, "%s is held by another program; waiting", qPrintable(lockPath));
            told = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd_);
            throw Error(QStringLiteral("fisierul %1 este blocat de alt program de peste %2 secunde")
                            .arg(lockPath)
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count()));
        }
        QThread::msleep(20);
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::optional<QByteArray> readPrivateFile(const QString& path)
{
    // A symbolic link is refused, not followed: changing the rights of its
    // target (another program's file) is not ours to do.
    Descriptor d{::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (d.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) raise(QStringLiteral("nu este un fisier obisnuit:"), path, ELOOP);
        raise(QStringLiteral("fisierul nu poate fi deschis:"), path, errno);
    }
    struct stat st = {};
    if (::fstat(d.fd, &st) != 0) raise(QStringLiteral("fisierul nu poate fi citit:"), path, errno);
    if (!S_ISREG(st.st_mode)) raise(QStringLiteral("nu este un fisier obisnuit:"), path, EISDIR);
    if ((st.st_mode & 0077) != 0 && st.st_uid == ::geteuid() && ::fchmod(d.fd, kOwnerOnly) != 0)
        qCWarning(lcFile, "%s stays readable by others: %s", qPrintable(path), qPrintable(systemReason(errno)));
    QByteArray bytes;
    // Room for it all at once: a long file is not copied as it grows.
    bytes.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) raise(QStringLiteral("fisierul nu poate fi citit:"), path, errno);
        if (n == 0) return bytes;
        bytes.append(buffer, n);
    }
}

void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    ignoreFileSizeSignal();
    const QString folder = QFileInfo(path).absolutePath();
    ensureFolder(folder);
    // A symbolic link in the file's place is refused, as by the reader.
    struct stat link = {};
    if (::lstat(nativePath(path).constData(), &link) == 0 && S_ISLNK(link.st_mode))
        raise(QStringLiteral("nu este un fisier obisnuit:"), path, ELOOP);
    // A name of this process's own: a copy left by a process that was killed
    // while writing has another one, and is removed by nobody but harms nothing.
    const QString temporary = path + QStringLiteral(".tmp-%1").arg(::getpid());
    const QByteArray nativeTemporary = nativePath(temporary);
    ::unlink(nativeTemporary.constData());
    Descriptor d{::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly)};
    if (d.fd < 0) raise(QStringLiteral("fisierul nou nu poate fi creat:"), temporary, errno);
    auto fail = [&](const QString& step) {
        const int error = errno;
        ::unlink(nativeTemporary.constData());
        raise(step, temporary, error);
    };
    if (::fchmod(d.fd, kOwnerOnly) != 0) fail(QStringLiteral("drepturile fisierului nou nu pot fi stabilite:"));
    if (!writeAll(d.fd, bytes)) fail(QStringLiteral("fisierul nou nu poate fi scris:"));
    if (::fsync(d.fd) != 0) fail(QStringLiteral("fisierul nou nu poate fi scris pe disc:"));
    if (::close(d.fd) != 0) {
        d.fd = -1;
        fail(QStringLiteral("fisierul nou nu poate fi inchis:"));
    }
    d.fd = -1;
    if (::rename(nativeTemporary.constData(), nativePath(path).constData()) != 0)
        fail(QStringLiteral("fisierul nou nu poate inlocui fisierul vechi:"));
    // The new name is on the disk once the folder is; the bytes already are.
    // Until then the change may vanish with a power loss: a failure here is
    // a failed write, and nothing that relies on the file goes on.
    Descriptor dir{::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0 || ::fsync(dir.fd) != 0) raise(QStringLiteral("folderul nu poate fi scris pe disc:"), folder, errno);
}

}  // namespace vx
