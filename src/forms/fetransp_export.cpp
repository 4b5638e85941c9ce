// The export of the current document's positions ("Export Excel") and the
// path label that opens the last workbook written.
#include <QLabel>

#include "forms/fetransp.h"
#include "platform/export/gridexport.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/savedialog.h"

namespace {

// A document number as part of a file name: characters that no file name
// may hold (a "/" in "F/123" would name a folder) become "_".
QString fileNamePart(QString s)
{
    for (QChar& c : s) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    }
    return s;
}

}  // namespace

void TfeTransp::ButtonExportExcelClick()
{
    if (!SaveDialog1) {
        SaveDialog1 = new vx::ui::SaveDialog(this);
        SaveDialog1->setObjectName("SaveDialog1");
    }
    const bool hasRows = dsDocPoz->isActive() && !dsDocPoz->isEmpty();
    vx::exporter::GridExportJob job;
    job.grid = cxGrid3;
    job.tested = dsDocPoz;
    job.noRowsMessage = "Nu aveti inregistrari.";
    job.folder = vx::exporter::commonAppDataFolder();
    job.fileName = "ExportDocPozETransp_" + (hasRows ? fileNamePart(dsDocPoz->fieldByName("nr_doc").asString()) : "") +
                   ".xlsx";
    job.expandDetails = false;
    job.dialog = SaveDialog1;
    job.pathLabel = LabelPathSave;
    if (vx::exporter::runGridExport(job, this).isEmpty()) return;
    LabelPathSaveClick();
}

void TfeTransp::LabelPathSaveClick() { vx::exporter::openExportedFile(LabelPathSave); }
