// The pickers that fill the current declaration: locality, transporter and
// recent addresses.
#include "forms/fetransp.h"

#include <QDialog>
#include <QGroupBox>

#include "forms/fetransplocincdesc.h"
#include "forms/flocalitatejudet.h"
#include "forms/ftransportatori.h"
#include "platform/core/error.h"
#include "platform/ui/dblookupcombo.h"

using vx::data::Dataset;

void TfeTransp::writeDeclaration(const std::vector<std::pair<const char*, QVariant>>& values)
{
    dsAnafETransp->edit();
    for (const auto& [name, value] : values) {
        const QString text = value.toString();
        dsAnafETransp->fieldByName(name).setValue(text.isEmpty() ? QVariant() : QVariant(text));
    }
}

void TfeTransp::pickLocality(const char* localitField, const char* judetField)
{
    if (!fLocalitateJudet || fLocalitateJudet->exec() != QDialog::Accepted)
        return;
    Dataset* list = fLocalitateJudet->dsLocalitateJudet;
    writeDeclaration({{localitField, list->fieldByName("localitate").value()},
                      {judetField, list->fieldByName("judet").value()}});
}

void TfeTransp::Button1Click() { pickLocality("li_localit", "li_judet"); }
void TfeTransp::Button2Click() { pickLocality("ld_localit", "ld_judet"); }

void TfeTransp::Button3Click()
{
    if (!fTransportatori)
        return;
    auto current = [this](const char* name) {
        return dsAnafETransp->isActive() && dsAnafETransp->recNo() >= 0 ? dsAnafETransp->fieldByName(name).asString()
                                                                        : QString();
    };
    fTransportatori->pDenTransp = current("tr_den");
    fTransportatori->pNrAuto = current("nr_auto");
    fTransportatori->pNrRemorca1 = current("nr_remorca_1");
    fTransportatori->pNrRemorca2 = current("nr_remorca_2");
    if (fTransportatori->exec() != QDialog::Accepted)
        return;
    // Only what the user chose in the picker is written: the rows it found
    // for the declaration's own values, and a transporter the lists do not
    // hold, leave the declaration as the user typed it (a corrected code
    // stays), and the name never goes without the code and country of its
    // own row.
    const TfTransportatori& t = *fTransportatori;
    std::vector<std::pair<const char*, QVariant>> values;
    if (t.chosen.transporter)
        values.insert(values.end(), {{"tr_den", t.pDenTransp},
                                     {"tr_cod", t.dsTransportatoritr_cod->value()},
                                     {"tr_cod_tara", t.dsTransportatoritr_cod_tara->value()}});
    if (t.chosen.vehicle)
        values.push_back({"nr_auto", t.pNrAuto});
    if (t.chosen.trailer1)
        values.push_back({"nr_remorca_1", t.pNrRemorca1});
    if (t.chosen.trailer2)
        values.push_back({"nr_remorca_2", t.pNrRemorca2});
    if (!values.empty())
        writeDeclaration(values);
}

void TfeTransp::ButtonLocIncDescClick()
{
    const QString operation = cxDBLookupComboBoxTipOp->shownText();
    if (operation.isEmpty())
        throw vx::Error("Alegeti \"Tip Operatiune\"");
    if (!feTranspLocIncDesc)
        return;
    feTranspLocIncDesc->pCodTipOpTransp = operation;
    if (feTranspLocIncDesc->exec() != QDialog::Accepted)
        return;
    // A shown address group takes the picked triple; a list the picker did not
    // offer for this operation, or whose filter hid every row, leaves its
    // group as it was.
    const TfeTranspLocIncDesc& p = *feTranspLocIncDesc;
    const TfeTranspLocIncDesc::Offer offer = p.chosen;
    std::vector<std::pair<const char*, QVariant>> values;
    if (!GroupBoxLocIncarcare->isHidden() && offer.loading)
        values.insert(values.end(), {{"li_localit", p.pLiLocalitate}, {"li_judet", p.pLiJudet},
                                     {"li_strada", p.pLiStrada}});
    if (!GroupBoxLocDescarcare->isHidden() && offer.unloading)
        values.insert(values.end(), {{"ld_localit", p.pLdLocalitate}, {"ld_judet", p.pLdJudet},
                                     {"ld_strada", p.pLdStrada}});
    if (!values.empty())
        writeDeclaration(values);
}
