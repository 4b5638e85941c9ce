#include "platform/export/gridexport.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include "platform/core/error.h"
#include "platform/data/dataset.h"
#include "platform/export/xlsxexport.h"
#include "platform/shell/shell.h"
#include "platform/ui/savedialog.h"

namespace vx::exporter {

QString proposedName(const GridExportJob& job)
{
    QString folder = job.folder;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    return folder + QLatin1Char('/') + job.fileName;
}

QString runGridExport(const GridExportJob& job, QWidget* parent)
{
    if (!job.tested || !job.tested->isActive() || job.tested->isEmpty()) throw vx::Error(job.noRowsMessage);
    vx::ui::SaveDialog* dlg = job.dialog;
    dlg->setFilter(QStringLiteral("*.xlsx"));
    dlg->setFileName(proposedName(job));
    // The dialog asks before replacing the file that is really written.
    dlg->setTargetName(xlsxFileName);
    if (!dlg->execute(parent)) return {};
    // The label names the file actually written: the name typed in the
    // dialog, with ".xlsx" added when it did not end so.
    const QString written = exportGridToXlsx(*job.grid, dlg->fileName(), job.expandDetails);
    if (job.pathLabel) job.pathLabel->setText(QDir::toNativeSeparators(written));
    return written;
}

void openExportedFile(const QLabel* pathLabel)
{
    if (pathLabel && !pathLabel->text().isEmpty()) vx::shell::openFile(pathLabel->text(), vx::shell::ShowHidden);
}

QString documentsFolder() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

QString commonAppDataFolder()
{
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData"));
#else
    // The shared data folders are read-only for users here; the first one
    // that can be written wins (the user's own data folder at the latest).
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (auto it = dirs.crbegin(); it != dirs.crend(); ++it) {
        if (QFileInfo(*it).isDir() && QFileInfo(*it).isWritable()) return *it;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

}  // namespace vx::exporter
