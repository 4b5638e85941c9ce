#pragma once
// A step run in a child process, so that what it sets (a file-size limit,
// another user) applies to it alone and a signal that ends it does not end
// the test.
#include <functional>

#include <QString>

namespace vx::test {

// Runs f in a child process: the message of the exception it raises, "" when
// it returns, or "<killed by signal N>" when the child is ended by a signal.
QString errorInChild(const std::function<void()>& f);

// In the child: writes past `bytes` fail (RLIMIT_FSIZE).
void limitFileSize(long bytes);

// In the child: run as another user (nobody, 65534) when the tests run as
// root; false when they do not (the user cannot be changed).
bool becomeAnotherUser();

}  // namespace vx::test
