// The workspace's links out of the declaration editor: "Vezi actiuni" (the
// declarations list on the current declaration) and the help documents on
// the web site.
#include <QUrl>

#include "forms/fanafetransp.h"
#include "forms/fetransp.h"
#include "platform/core/error.h"
#include "platform/shell/shell.h"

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

}  // namespace

void TfeTransp::Button4Click()
{
    if (dsAnafETransp->isEditing() && dsAnafETransp->isModified()) throw vx::Error("tastati commit!");
    if (!dsAnafETransp->isActive() || dsAnafETransp->isEmpty()) throw vx::Error("Nu aveti ce actiuni sa vizualizati.");
    if (!fAnafETransp) throw vx::Error("Lista notificarilor e-Transport nu este disponibila.");
    const vx::forms::ChosenDeclaration chosen = vx::forms::ChosenDeclaration::current(*dsAnafETransp);
    fAnafETransp->ShowDeclaration(chosen.dataDoc, chosen.tipDoc, chosen.nrDoc, chosen.scv);
}

void TfeTransp::Label28Click() { vx::shell::openUrl(helpLink("/help_quv/Ro_e_Transport.pdf")); }

void TfeTransp::Label30Click() { vx::shell::openUrl(helpLink("/help_quv/OPANAF_802_2022.pdf")); }

void TfeTransp::Label31Click() { vx::shell::openUrl(helpLink("/help_quv/Documentatie utilizare Vorbalix.html")); }
