// The workspace's "E-mail (UIT)": hands the current document and its declared
// transport to the UIT e-mail dialog.
#include "forms/fetransp.h"

#include "forms/fmailuit.h"
#include "platform/core/error.h"
#include "platform/ui/dblookupcombo.h"

// Each check throws vx::Error and stops before the dialog opens. The order is: documents read, a
// declaration present, a UIT, state "ok", and the dialog created. The dialog is then filled from
// two rows: the current document and the current declaration.
void TfeTransp::ButtonSendMailClick()
{
    if (!dsDocETransport->isActive())
        throw vx::Error("Apasati butonul Cauta.");
    // A document without declarations has no UIT to send.
    if (!dsAnafETransp->isActive() || dsAnafETransp->isEmpty())
        throw vx::Error("Nu aveti UIT.");
    // The UIT and state checks come after rereadDeclaration, so they test the declaration row as
    // that call leaves it, not as it was shown before the click.
    vx::forms::ChosenDeclaration chosen = chosenDeclaration();
    rereadDeclaration(chosen, IfChanged::Stop);
    const auto text = [this](const char* name) { return dsAnafETransp->fieldByName(name).asString(); };
    // A declaration row with a null UIT gets the same message as a document with no declarations
    // at all.
    if (dsAnafETransp->fieldByName("uit").isNull())
        throw vx::Error("Nu aveti UIT.");
    // A null state is refused before its text is compared; only the exact lowercase "ok" passes,
    // so "OK" or "ok " are refused too.
    if (dsAnafETransp->fieldByName("stare").isNull() || text("stare") != QLatin1String("ok"))
        throw vx::Error("Se transmit e-mail-uri doar cu stare \"ok\".");
    if (!fMailUIT)
        throw vx::Error("Modulele programului nu sunt create.");

    // An address line only when its locality is given; a missing part as empty.
    const auto addressLine = [&](const char* caption, const char* localit, const char* judet, const char* strada) {
        // Only the locality decides whether the line appears; a missing county or street still
        // leaves the line.
        if (dsAnafETransp->fieldByName(localit).isNull())
            return QString();
        // For example, locality X, county Y and street Z give "Loc incarcare : localit. X, jud. Y,
        // str. Z".
        return QString::fromLatin1(caption) + text(localit) + ", jud. " + text(judet) + ", str. " + text(strada);
    };
    const vx::data::Dataset* doc = dsDocETransport;
    TfMailUIT* m = fMailUIT;
    m->pPartener = doc->fieldByName("partener").asString();
    m->pDataDoc = doc->fieldByName("data_doc").asDate();
    m->pTipDoc = doc->fieldByName("tip_doc").asString();
    m->pNrDoc = doc->fieldByName("nr_doc").asString();
    m->pUIT = text("uit");
    m->pNrVehicul = text("nr_auto");
    m->pNrRemorca1 = text("nr_remorca_1");
    m->pNrRemorca2 = text("nr_remorca_2");
    m->pDataIncepTransp = dsAnafETransp->fieldByName("data_incep_transp").asDate();
    // The dialog gets the text the lookup combo shows for the code, not the stored code; a null
    // code gives an empty string whatever the combo shows.
    m->pCodPtf = dsAnafETransp->fieldByName("cod_ptf").isNull() ? QString() : cxDBLookupComboBoxCodPtf->shownText();
    m->pBirouVamal = dsAnafETransp->fieldByName("cod_birou_vamal").isNull()
                         ? QString()
                         : cxDBLookupComboBoxCodBirouVamal->shownText();
    m->pEmailAdr = doc->fieldByName("email_adr").asString();
    m->pLocIncarcare = addressLine("Loc incarcare : localit. ", "li_localit", "li_judet", "li_strada");
    m->pLocDescarcare = addressLine("Loc descarcare : localit. ", "ld_localit", "ld_judet", "ld_strada");
    // Runs the dialog modally; its result is not looked at here.
    m->exec();
}
