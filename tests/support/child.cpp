/*
 * Runs a test step in a forked child and returns what went wrong as text over a pipe, so limits
 * set by limitFileSize or becomeAnotherUser stay in the child.
 */
#include "child.h"

#include <exception>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

#include "platform/core/error.h"

namespace vx::test {

QString errorInChild(const std::function<void()>& f)
{
    int fds[2];
    if (::pipe(fds) != 0) return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The _exit below skips atexit handlers and destructors, so the child cannot run the
        // parent's cleanup, such as stopping the test cluster.
        QByteArray message;
        try {
            f();
        } catch (const std::exception& e) {
            message = vx::exceptionMessage(e).toUtf8();
        }
        (void)!::write(fds[1], message.constData(), size_t(message.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buf[4096];
    // Reads until end of file, which comes once the child exits because the parent closed its own
    // write end.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return QString("<killed by signal %1>").arg(WTERMSIG(status));
    return QString::fromUtf8(out);
}

void limitFileSize(long bytes)
{
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

bool becomeAnotherUser()
{
    if (::geteuid() != 0) return false;
    (void)!::setuid(65534);
    return true;
}

}  // namespace vx::test
