#pragma once
// Hands a file or a link to the desktop: "open" shows it in the application
// the desktop associates with it, "print" prints it where a print command is
// available (best effort) and opens it otherwise.
//
// Tests install a hook that records the calls instead of performing them.
#include <QList>
#include <QString>
#include <functional>

namespace vx::shell {

// Show commands of the callers: the window of the opened document hidden or
// shown normally. The desktop decides; the value travels for the record.
constexpr int ShowHidden = 0;
constexpr int ShowNormal = 1;

struct ShellCall {
    QString verb;    // "open", "print", ...
    QString target;  // file path or link, as given
    int showCommand = ShowNormal;
};

// Performs verb on target. Returns whether the desktop accepted it; an empty
// target does nothing and returns false. A link is anything with a scheme of
// two or more letters ("https://...", "mailto:..."); everything else is a
// local file path.
bool execute(const QString& verb, const QString& target, int showCommand = ShowNormal);

inline bool openUrl(const QString& url) { return execute("open", url, ShowNormal); }
inline bool openFile(const QString& path, int showCommand = ShowNormal) { return execute("open", path, showCommand); }
inline bool printFile(const QString& path) { return execute("print", path, ShowHidden); }

// Replaces the desktop: every call goes to the hook, whose answer execute()
// returns. An empty hook restores the desktop.
using Hook = std::function<bool(const ShellCall&)>;
void setHook(Hook hook);

// Records every call for its lifetime (answering true), then restores the
// hook that was installed before it.
class ShellRecorder {
public:
    ShellRecorder();
    ~ShellRecorder();
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;

    const QList<ShellCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    QList<ShellCall> calls_;
    Hook previous_;
};

}  // namespace vx::shell
