// The declaration editor's rules on a move, a new row and a save: the edit
// state, the partner's country, the numbering of scv, the notice for a
// declared transport and the post-accident box.
#include "forms/fetransp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "app/dmcon.h"
#include "platform/core/error.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/fieldlink.h"
#include "platform/ui/messagebox.h"

using vx::data::Dataset;
using vx::forms::DeclarationEditState;

bool TfeTransp::fieldFilled(const char* name) const
{
    if (!dsAnafETransp->isActive() || dsAnafETransp->recNo() < 0)
        return false;
    return !dsAnafETransp->fieldByName(name).isNull() && !dsAnafETransp->fieldByName(name).asString().isEmpty();
}

void TfeTransp::dsAnafETranspAfterScroll()
{
    // 1. A row without an operation type shows no route editors.
    if (!fieldFilled("cod_tip_op_transp"))
        hideAllRouteEditors();
    else
        operationTypeRule(operationText());
    // 2. The server's date, read again on every move.
    Dataset* clock = dmCon->dsDataPostgreSQL;
    clock->openOrRefresh();
    // 3. The edit state.
    Dataset* d = dsAnafETransp;
    const auto s = vx::forms::declarationEditState(
        !d->fieldByName("uit").isNull(), !d->fieldByName("data_incarcare_confirmare").isNull(),
        d->fieldByName("data_incep_transp").asDate(), clock->fieldByName("current_date").asDate());
    applyEditState(s);
}

void TfeTransp::showNoDeclaration()
{
    // What a fresh window shows: no route editors, empty kind lists, every
    // control enabled, no state.
    hideAllRouteEditors();
    ButtonLocIncDesc->hide();
    applyEditState(std::nullopt);
}

void TfeTransp::applyEditState(std::optional<DeclarationEditState> s)
{
    editState_ = s;
    const bool editing = !s || vx::forms::editingEnabled(*s);
    const bool confirming = !s || vx::forms::confirmationEnabled(*s);
    // The form-level state of each control: it holds until the next move,
    // whatever the datasets do meanwhile (a search, also one that fails).
    for (QWidget* w : std::initializer_list<QWidget*>{
             cxDBLookupComboBoxTipOp, GroupBoxDateTransport, ComboBoxSelectLocStart, ComboBoxSelectLocFinal,
             cxDBLookupComboBoxCodPtf, cxDBLookupComboBoxCodPtfFinal, cxDBLookupComboBoxCodBirouVamal,
             cxDBLookupComboBoxCodBirouVamalFinal, GroupBoxLocIncarcare, GroupBoxLocDescarcare, ButtonTrimiteXml,
             ButtonStergere})
        vx::ui::setFormEnabled(w, editing);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonModifVehicul, cxDBLookupComboBoxTipConf, cxDBTextEdit1,
                                                      ButtonTrimiteConfirmare})
        vx::ui::setFormEnabled(w, confirming);
}

void TfeTransp::dsAnafETranspBeforeInsert()
{
    // The country is null also when the documents list is closed or empty.
    const bool noCountry = !dsDocETransport->isActive() || dsDocETransport->recNo() < 0 ||
                           dsDocETransport->fieldByName("adr_cod_iso_tara").isNull();
    if (noCountry)
        throw vx::Error("Completati tara partenerului");
}

std::vector<int> TfeTransp::loggedNumbers(const QVariant& dataDoc, const QVariant& tipDoc,
                                          const QVariant& nrDoc) const
{
    const vx::data::Result r = dsAnafETransp->connection()->execValues(
        "select distinct scv from anaf_e_transp_actiuni where data_doc = $1 and tip_doc = $2 and nr_doc = $3",
        {dataDoc, tipDoc, nrDoc});
    std::vector<int> out;
    for (int i = 0; i < r.rowCount(); ++i)
        if (!r.isNullAt(i, 0))
            out.push_back(QByteArray(r.rawAt(i, 0)).toInt());
    return out;
}

void TfeTransp::dsAnafETranspNewRecord()
{
    editedScv_.reset();
    // The new row is already counted. A number that has actions in the log
    // belongs to a declaration deleted since: the new one takes the next
    // number, so that it never inherits that history.
    int scv = dsAnafETransp->recordCount();
    const std::vector<int> logged =
        loggedNumbers(dsDocETransport->fieldByName("data_doc").value(), dsDocETransport->fieldByName("tip_doc").value(),
                      dsDocETransport->fieldByName("nr_doc").value());
    while (std::find(logged.begin(), logged.end(), scv) != logged.end())
        ++scv;
    dsAnafETransp->fieldByName("scv").setInteger(scv);
}

void TfeTransp::dsAnafETranspAfterEdit()
{
    editedScv_ = dsAnafETransp->fieldByName("scv").isNull()
                     ? std::nullopt
                     : std::optional<int>(dsAnafETransp->fieldByName("scv").asInteger());
}

void TfeTransp::dsAnafETranspBeforePost()
{
    // A declaration's number ties it to its actions in the log: a declaration
    // with actions keeps its number, and no row takes the number of another
    // declaration's actions.
    Dataset* d = dsAnafETransp;
    if (d->fieldByName("scv").isNull())
        return;  // the data layer refuses the missing value
    const int scv = d->fieldByName("scv").asInteger();
    const bool inserting = d->state() == vx::data::DatasetState::Insert;
    if (!inserting && editedScv_ == scv)
        return;
    const std::vector<int> logged = loggedNumbers(d->fieldByName("data_doc").value(),
                                                  d->fieldByName("tip_doc").value(), d->fieldByName("nr_doc").value());
    auto isLogged = [&](int n) { return std::find(logged.begin(), logged.end(), n) != logged.end(); };
    if (!inserting && editedScv_ && isLogged(*editedScv_))
        throw vx::Error(QStringLiteral("Declaratia %1 are actiuni ANAF inregistrate: Scv nu se poate modifica.")
                            .arg(*editedScv_));
    if (isLogged(scv))
        throw vx::Error(
            QStringLiteral("Scv %1 are actiuni ANAF inregistrate pentru o alta declaratie: alegeti alt Scv.").arg(scv));
}

QString TfeTransp::declaredTransportNotice()
{
    return QStringLiteral(
               "* In cazul in care modificati informatiile e-Transport in QUV, aceste modificari/corectii trebuie sa "
               "le transmiteti si la ANAF folosind butonul \"Notificare/Corectie\"!") +
           QStringLiteral("\r\r") +
           QStringLiteral("* In cazul confirmarilor trebuie sa folositi butonul \"Trimite confirmare\"!");
}

void TfeTransp::dsAnafETranspAfterPost()
{
    if (!dsAnafETransp->fieldByName("uit").isNull())
        vx::ui::MessageBox::showMessage(declaredTransportNotice());
}

void TfeTransp::cxDBCheckBoxDeclPostAvarieClick()
{
    if (!dsAnafETransp->isEditing())
        dsAnafETransp->edit();
    dsAnafETransp->fieldByName("decl_post_avarie").setString(cxDBCheckBoxDeclPostAvarie->isChecked() ? "D" : "");
}
