/*
 * Routes each shell request. An installed hook takes every call. Otherwise a link goes to the
 * desktop's URL handler, print goes to lp when it is found, and open goes to the desktop for an
 * existing file. The hook is one static shared by setHook and ShellRecorder, and each recorder
 * puts back the hook it replaced. Recorders therefore have to end in reverse order of creation.
 */
#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace vx::shell {

namespace {

Hook& currentHook()
{
    static Hook hook;
    return hook;
}

bool isLink(const QString& target)
{
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    // "C:\..." has a one-letter scheme and is a path.
    return scheme.match(target).hasMatch();
}

bool printLocal(const QString& path)
{
    const QString lp = QStandardPaths::findExecutable("lp");
    if (!lp.isEmpty() && QFileInfo(path).isFile())
        return QProcess::startDetached(lp, {"--", path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

}  // namespace

bool execute(const QString& verb, const QString& target, int showCommand)
{
    if (const Hook& hook = currentHook())
        return hook(ShellCall{verb, target, showCommand});
    if (target.isEmpty())
        return false;
    if (isLink(target))
        return QDesktopServices::openUrl(QUrl(target));
    const QString path = QFileInfo(target).absoluteFilePath();
    if (verb.compare("print", Qt::CaseInsensitive) == 0)
        return printLocal(path);
    // Unlike print, open returns false for a missing file without asking the desktop.
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setHook(Hook hook)
{
    currentHook() = std::move(hook);
}

ShellRecorder::ShellRecorder() : previous_(currentHook())
{
    // Captures this; the recorder cannot be copied, and the destructor removes the lambda before
    // this goes away.
    currentHook() = [this](const ShellCall& call) {
        calls_.append(call);
        return true;
    };
}

ShellRecorder::~ShellRecorder()
{
    currentHook() = std::move(previous_);
}

}  // namespace vx::shell
