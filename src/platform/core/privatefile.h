#pragma once
// Files that only their owner may read (mode 0600), replaced whole and
// durably, and changed under a lock that other processes respect.
//
// "Absent" and "broken" are different answers: a file that does not exist
// reads as nullopt, one that exists and cannot be read raises.
#include <chrono>
#include <optional>

#include <QByteArray>
#include <QString>

namespace vx {

// An exclusive lock (flock) on a lock file, held until the object goes. The
// system releases it when the process ends, however it ends, so a lock is
// never left behind; a process that holds it, even one that is paused, keeps
// it. A lock held by another process is waited for up to `wait`, then the
// constructor raises vx::Error with the reason. The lock file is created
// readable by its owner only and never removed.
class FileLock {
public:
    explicit FileLock(const QString& lockPath, std::chrono::milliseconds wait = std::chrono::seconds(30));
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// The bytes of a file; nullopt when it does not exist. Raises vx::Error with
// the system's reason when it exists and cannot be read. A file that others
// may read or write is made its owner's only (the reading goes on when that
// cannot be done).
std::optional<QByteArray> readPrivateFile(const QString& path);

// Replaces a file with `bytes`: written to a new file beside it (mode 0600),
// flushed to the disk, renamed over it, and the folder flushed, so that the
// file holds either the old bytes or the new ones whatever happens. The folder
// is created when missing. Raises vx::Error with the step and the system's
// reason; the old file then stays as it was.
void writePrivateFile(const QString& path, const QByteArray& bytes);

// The system's reason for a failed file operation (errno), with a Romanian
// lead for the causes a user can mend: "nu mai este spatiu pe disc (No space
// left on device)", "acces interzis (Permission denied)", ...; the system's
// text alone for the others.
QString fileErrorReason(int error);

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of
// ending the process with SIGXFSZ: the signal is ignored from the first call
// on, process-wide. Every writer of files calls it before writing.
void ignoreFileSizeSignal();

}  // namespace vx
