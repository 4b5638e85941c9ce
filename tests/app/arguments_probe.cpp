// Starts as the program starts: takes the start arguments, then makes the
// application object. Prints what each of them got, and the process's
// argument list as other users see it, as one JSON object.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "platform/ui/messagebox.h"
#include "startup/startup.h"

int main(int argc, char** argv)
{
    const QStringList arguments = vx::app::takeStartArguments(argc, argv);
    vx::ui::Application app(argc, argv);
    QFile f("/proc/self/cmdline");
    f.open(QIODevice::ReadOnly);
    const QJsonObject out{
        {"arguments", QJsonArray::fromStringList(arguments)},
        {"qtArguments", QJsonArray::fromStringList(app.arguments().mid(1))},
        {"cmdline", QString::fromLocal8Bit(f.readAll()).replace(QChar('\0'), QChar(' '))},
        {"rightToLeft", QApplication::layoutDirection() == Qt::RightToLeft},
    };
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}
