// The workspace's jump to the declarations list, the export of the current
// document's positions with its path label, and the help links.
#include <QLabel>
#include <QUrl>

#include "forms/fanafetransp.h"
#include "forms/fetransp.h"
#include "platform/core/error.h"
#include "platform/export/gridexport.h"
#include "platform/shell/shell.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/savedialog.h"

namespace {

// A help document of the web site, as a link a browser opens: the site's
// host with the document's path (blanks encoded).
QString helpLink(const QString& path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(TfeTransp::HelpSiteBaseUrl));
    url.setPath(path);
    return url.toString(QUrl::FullyEncoded);
}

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

void TfeTransp::Button4Click()
{
    if (dsAnafETransp->isEditing() && dsAnafETransp->isModified()) throw vx::Error("tastati commit!");
    if (!dsAnafETransp->isActive() || dsAnafETransp->isEmpty())
        throw vx::Error("Nu aveti ce actiuni sa vizualizati.");
    if (!fAnafETransp) throw vx::Error("Lista notificarilor e-Transport nu este disponibila.");
    fAnafETransp->ShowDeclaration(dsAnafETransp->fieldByName("data_doc").asDate(),
                                  dsAnafETransp->fieldByName("tip_doc").asString(),
                                  dsAnafETransp->fieldByName("nr_doc").asString(),
                                  dsAnafETransp->fieldByName("scv").asInteger());
}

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

void TfeTransp::Label28Click() { vx::shell::openUrl(helpLink("/help_quv/Ro_e_Transport.pdf")); }

void TfeTransp::Label30Click() { vx::shell::openUrl(helpLink("/help_quv/OPANAF_802_2022.pdf")); }

void TfeTransp::Label31Click() { vx::shell::openUrl(helpLink("/help_quv/Documentatie utilizare Vorbalix.html")); }
