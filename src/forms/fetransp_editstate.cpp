// The declaration editor's rules on a move, a new row and a save: the edit
// state, the partner's country, the numbering of scv, the notice for a
// declared transport and the post-accident box.
#include "forms/fetransp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <initializer_list>

#include "app/dmcon.h"
#include "platform/core/error.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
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

void TfeTransp::applyEditState(DeclarationEditState s)
{
    editState_ = s;
    const bool editing = vx::forms::editingEnabled(s);
    const bool confirming = vx::forms::confirmationEnabled(s);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cxDBLookupComboBoxTipOp, GroupBoxDateTransport, ComboBoxSelectLocStart, ComboBoxSelectLocFinal,
             cxDBLookupComboBoxCodPtf, cxDBLookupComboBoxCodPtfFinal, cxDBLookupComboBoxCodBirouVamal,
             cxDBLookupComboBoxCodBirouVamalFinal, GroupBoxLocIncarcare, GroupBoxLocDescarcare, ButtonTrimiteXml,
             ButtonStergere})
        w->setEnabled(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonModifVehicul, cxDBLookupComboBoxTipConf, cxDBTextEdit1,
                                                      ButtonTrimiteConfirmare})
        w->setEnabled(confirming);
}

void TfeTransp::dsAnafETranspBeforeInsert()
{
    // The country is null also when the documents list is closed or empty.
    const bool noCountry = !dsDocETransport->isActive() || dsDocETransport->recNo() < 0 ||
                           dsDocETransport->fieldByName("adr_cod_iso_tara").isNull();
    if (noCountry)
        throw vx::Error("Completati tara partenerului");
}

void TfeTransp::dsAnafETranspNewRecord()
{
    // The new row is already counted.
    dsAnafETransp->fieldByName("scv").setInteger(dsAnafETransp->recordCount());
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
