// The ANAF actions on the current declaration: "Notificare/Corectie",
// "Trimite confirmare", "Stergere notificare", "Preluare stare" and
// "Modificare vehicul", and the answer memo they write.
#include "forms/fetransp.h"

#include <QDate>
#include <QPlainTextEdit>
#include <functional>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "forms/fmodifvehicul.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/gridchoice.h"
#include "platform/ui/datagrid.h"

using vx::data::Dataset;
using vx::forms::ChosenDeclaration;

namespace {

const char* const kNoDeclaration = "Completati informatiile de eTransport si tastati commit !";
const char* const kNoUit = "Nu exista cod UIT.";
const char* const kConfirmed = "notificare deja confirmata";
const char* const kStateNotOk = "Starea nu este \"ok\". Apasati butonul \"Preluare stare\"";
const char* const kNoIndex = "(PreluareStare_eTrans) Nu exista index de incarcare, nu se poate prelua starea.";

// The declaration an action is about, as the last re-read found it.
struct Declaration : ChosenDeclaration {
    QString uit = {};  // empty when it has none
    QString indexIncarcare = {};
    vx::data::Timestamp cand = {};

    static Declaration read(Dataset& ds)
    {
        if (!ds.isActive() || ds.isEmpty() || ds.recNo() < 0)
            throw vx::Error(kNoDeclaration);
        Declaration d{ChosenDeclaration::current(ds)};
        d.uit = ds.fieldByName("uit").asString();
        d.indexIncarcare = ds.fieldByName("index_incarcare").asString();
        d.cand = ds.fieldByName("cand").asTimestamp();
        return d;
    }
};

}  // namespace

// What sets one action apart from the others. The checks run in the order of
// the members; each failing check stops the action with its message.
struct TfeTransp::AnafAction {
    // Any: closed declarations fail in the first re-read, as the data layer
    // reports; Chosen: closed declarations are no declaration chosen.
    enum class Row { Any, Chosen };
    enum class Uit { Optional, Required };      // Required: refuses a declaration without UIT
    enum class Gate { None, WhenUit, Always };  // when the state gate applies
    enum class Index { Optional, Required };    // Required: refuses a declaration without an accepted action
    enum class Reread { Once, AgainInGuard };   // AgainInGuard: once more inside the guarded step
    enum class Afterwards { Declarations, DeclarationsAndDocuments };  // what is re-read at the end
    enum class Lines { Content, ContentAndStatus, StateAndContent };   // the answer lines of a status 200

    Row row = Row::Any;
    const char* confirmedMessage = nullptr;  // refuses a confirmed declaration; nullptr: no check
    Uit uit = Uit::Optional;
    Gate gate = Gate::None;
    Index index = Index::Optional;
    Reread reread = Reread::Once;
    Afterwards afterwards = Afterwards::Declarations;
    Lines lines = Lines::Content;
    std::function<void(const Declaration&, const QString& urlMod, int&, QString&, QString&)> call;
};

bool TfeTransp::declarationConfirmed() const
{
    return !dsAnafETransp->fieldByName("data_incarcare_confirmare").isNull();
}

bool TfeTransp::declarationHasUit() const { return !dsAnafETransp->fieldByName("uit").isNull(); }

ChosenDeclaration TfeTransp::chosenDeclaration() const
{
    // A new row that nothing was typed into is no declaration yet; nor is the
    // declaration of a document the documents grid does not offer as chosen
    // (a group row is highlighted, or the filter hides every document).
    const bool untouchedNewRow =
        dsAnafETransp->state() == vx::data::DatasetState::Insert && !dsAnafETransp->isModified();
    if (!vx::ui::hasChoice(*cxGrid1) || !dsAnafETransp->isActive() || dsAnafETransp->recNo() < 0 || untouchedNewRow)
        throw vx::Error(kNoDeclaration);
    // What the user typed and did not save is no declaration yet either: the
    // user saves it (or not) before any action is sent.
    requireSavedChanges();
    return ChosenDeclaration::current(*dsAnafETransp);
}

void TfeTransp::requireSavedChanges() const
{
    if (dsAnafETransp->isEditing() && dsAnafETransp->isModified())
        throw vx::Error("tastati commit !");
}

void TfeTransp::requireOpenDeclarations()
{
    // Before the first search the declarations are closed: the actions that
    // begin with a re-read fail in it, as the data layer reports.
    if (!dsAnafETransp->isActive())
        dsAnafETransp->refresh();
}

void TfeTransp::actionStateGate() const
{
    // ANAF has judged the last accepted action: processed ("ok"), refused in
    // processing ("nok"), or refused as unreadable XML, which may be sent again
    // as a refused one can.
    const vx::data::Field& stare = dsAnafETransp->fieldByName("stare");
    const QString s = stare.asString();
    const bool judged = s == QLatin1String("ok") || s == QLatin1String("nok") ||
                        s == QLatin1String("XML cu erori nepreluat de sistem");
    if (stare.isNull() || !judged)
        throw vx::Error(kStateNotOk);
}

void TfeTransp::rereadDeclaration(ChosenDeclaration& chosen, IfChanged ifChanged)
{
    // A re-read never saves: a row with typed changes stops here, and an edit
    // nothing was typed into ends without a word.
    requireSavedChanges();
    if (dsAnafETransp->isEditing()) dsAnafETransp->cancel();
    if (ifChanged == IfChanged::Stop) {
        // The row as the database holds it before this program records
        // anything: a difference from what the user saw is another user's.
        dsAnafETransp->refresh();
        if (!chosen.locateIn(*dsAnafETransp)) throw vx::Error(chosen.goneMessage());
        if (!chosen.seenIn(*dsAnafETransp)) throw vx::Error(chosen.changedMessage());
    }
    // What ANAF issued and the log could not take yet is recorded first, so
    // that the UIT, state and index read below are the ones in force.
    if (fProcAnaf)
        fProcAnaf->recordJournal();
    dsAnafETransp->refresh();
    const bool found = chosen.locateIn(*dsAnafETransp);
    if (ifChanged == IfChanged::Stay) return;
    if (!found) throw vx::Error(chosen.goneMessage());
    // What the journal recorded is the action's own: the action goes on with
    // the row as it is now, and a later re-read compares with it.
    chosen = ChosenDeclaration::current(*dsAnafETransp);
}

void TfeTransp::rereadDocuments(const ChosenDeclaration& chosen)
{
    // Re-reading the documents reads the declarations of the current one again
    // from their first row: the declaration acted on is made current again.
    dsDocETransport->refresh();
    if (dsAnafETransp->isActive())
        chosen.locateIn(*dsAnafETransp);
}

void TfeTransp::checkAction(const AnafAction& a) const
{
    if (a.confirmedMessage && declarationConfirmed())
        throw vx::Error(a.confirmedMessage);
    if (a.uit == AnafAction::Uit::Required && !declarationHasUit())
        throw vx::Error(kNoUit);
    if (a.gate == AnafAction::Gate::Always || (a.gate == AnafAction::Gate::WhenUit && declarationHasUit()))
        actionStateGate();
    if (a.index == AnafAction::Index::Required && dsAnafETransp->fieldByName("index_incarcare").isNull())
        throw vx::Error(kNoIndex);
}

void TfeTransp::runAnafAction(const AnafAction& a)
{
    vx::BusyCursor busy;
    // What the editors still hold counts as typed into the declaration.
    dsAnafETransp->collectTyping();
    if (a.row == AnafAction::Row::Any)
        requireOpenDeclarations();
    ChosenDeclaration chosen = chosenDeclaration();
    rereadDeclaration(chosen, IfChanged::Stop);
    checkAction(a);

    try {
        if (a.reread == AnafAction::Reread::AgainInGuard) {
            rereadDeclaration(chosen, IfChanged::Stop);
            checkAction(a);
        }
        const Declaration d = Declaration::read(*dsAnafETransp);
        int statusCode = 0;
        QString statusText, content;
        a.call(d, v_eTranspMod, statusCode, statusText, content);
        // From here on the answer is only shown: held as UTF-8 while the
        // memo reads it, half its room as text.
        const QByteArray answer = vx::ui::takeAsUtf8(content);
        Memo1->clear();
        const QString who = chosen.named();
        if (statusCode != 200) {
            Memo1->appendUtf8("EROARE HTTP : " + who + ", StatusCode=" + QString::number(statusCode) +
                                  ", StatusText=" + statusText + ", content=",
                              answer);
        } else {
            if (a.lines == AnafAction::Lines::StateAndContent)
                Memo1->appendPlainText(who + ", stare actualizata");
            Memo1->appendUtf8(QString(who + ", content="), answer);
            if (a.lines == AnafAction::Lines::ContentAndStatus)
                Memo1->appendPlainText("StatusCode=" + QString::number(statusCode));
        }
    } catch (const std::exception& e) {
        Memo1->appendPlainText("EROARE : " + chosen.named() + ", err=" + vx::exceptionMessage(e));
    }

    rereadDeclaration(chosen, IfChanged::Stay);
    if (a.afterwards == AnafAction::Afterwards::DeclarationsAndDocuments)
        rereadDocuments(chosen);
}

void TfeTransp::ButtonTrimiteXmlClick()
{
    using A = AnafAction;
    runAnafAction({.row = A::Row::Chosen,
                   .confirmedMessage = kConfirmed,
                   .gate = A::Gate::WhenUit,
                   .reread = A::Reread::AgainInGuard,
                   .afterwards = A::Afterwards::DeclarationsAndDocuments,
                   .lines = A::Lines::Content,
                   .call = [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                       fProcAnaf->Upload_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc, d.scv,
                                                    d.uit, code, text, content);
                   }});
}

void TfeTransp::ButtonTrimiteConfirmareClick()
{
    using A = AnafAction;
    runAnafAction({.row = A::Row::Chosen,
                   .confirmedMessage = kConfirmed,
                   .uit = A::Uit::Required,
                   .gate = A::Gate::Always,
                   .afterwards = A::Afterwards::DeclarationsAndDocuments,
                   .lines = A::Lines::Content,
                   .call = [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                       fProcAnaf->Confirmare_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc,
                                                        d.scv, d.uit, code, text, content);
                   }});
}

void TfeTransp::ButtonStergereClick()
{
    using A = AnafAction;
    runAnafAction({.row = A::Row::Any,
                   .confirmedMessage = kConfirmed,
                   .uit = A::Uit::Required,
                   .gate = A::Gate::Always,
                   .afterwards = A::Afterwards::DeclarationsAndDocuments,
                   .lines = A::Lines::ContentAndStatus,
                   .call = [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                       fProcAnaf->StergeNotif_eTranspApi(urlMod, dmCon->glEuCuiNum, d.dataDoc, d.tipDoc, d.nrDoc,
                                                         d.scv, d.cand, d.uit, code, text, content);
                   }});
}

void TfeTransp::ButtonPreluareStareClick()
{
    using A = AnafAction;
    runAnafAction({.row = A::Row::Any,
                   .confirmedMessage = nullptr,
                   .uit = A::Uit::Optional,
                   .gate = A::Gate::None,
                   .index = A::Index::Required,
                   .afterwards = A::Afterwards::Declarations,
                   .lines = A::Lines::StateAndContent,
                   .call = [](const Declaration& d, const QString& urlMod, int& code, QString& text, QString& content) {
                       fProcAnaf->GetStare_eTranspApi(urlMod, d.indexIncarcare, d.dataDoc, d.tipDoc, d.nrDoc, d.scv,
                                                      d.cand, code, text, content);
                   }});
}

QString TfeTransp::vehicleChangeUit(ChosenDeclaration& chosen)
{
    vx::BusyCursor busy;
    rereadDeclaration(chosen, IfChanged::Stop);
    if (declarationConfirmed())
        throw vx::Error("Notificare deja confirmata");
    if (!declarationHasUit())
        throw vx::Error(kNoUit);
    return dsAnafETransp->fieldByName("uit").asString();
}

void TfeTransp::ButtonModifVehiculClick()
{
    requireOpenDeclarations();
    ChosenDeclaration chosen = chosenDeclaration();
    const QString uit = vehicleChangeUit(chosen);
    if (!fModifVehicul)
        return;
    fModifVehicul->pPartener = dsDocETransport->fieldByName("partener").asString();
    fModifVehicul->pUIT = uit;
    fModifVehicul->pDataDoc = chosen.dataDoc;
    fModifVehicul->pTipDoc = chosen.tipDoc;
    fModifVehicul->pNrDoc = chosen.nrDoc;
    fModifVehicul->pScv = chosen.scv;
    fModifVehicul->shownDeclaration = chosen;
    fModifVehicul->exec();
    vx::BusyCursor busy;
    rereadDeclaration(chosen, IfChanged::Stay);
}

void TfeTransp::ButtonClearClick() { Memo1->clear(); }
