// The route kinds: which of address, border crossing and customs office the
// start and the end of the route offer for the operation type, and which of
// their editors are shown.
#include "forms/fetransp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>

#include "platform/ui/dblookupcombo.h"

using vx::forms::LocationKind;
using vx::forms::OperationRoute;

void TfeTransp::showKind(RouteEnd& end, std::optional<LocationKind> kind)
{
    end.address->setVisible(kind == LocationKind::Address);
    end.ptfLabel->setVisible(kind == LocationKind::BorderCrossing);
    end.ptf->setVisible(kind == LocationKind::BorderCrossing);
    end.customsLabel->setVisible(kind == LocationKind::Customs);
    end.customs->setVisible(kind == LocationKind::Customs);
}

void TfeTransp::hideRoute(RouteEnd& end)
{
    QScopedValueRollback<int> rule(ruleDepth_, ruleDepth_ + 1);
    showKind(end, std::nullopt);
    if (end.kinds->count() > 0)
        end.kinds->clear();
    if (!end.kinds->currentText().isEmpty())
        end.kinds->setEditText(QString());
}

void TfeTransp::hideAllRouteEditors()
{
    hideRoute(start_);
    hideRoute(final_);
}

void TfeTransp::rebuildKinds(RouteEnd& end, const OperationRoute& op)
{
    QScopedValueRollback<int> rule(ruleDepth_, ruleDepth_ + 1);
    const QString kept = end.emptiesTextOnRebuild ? QString() : end.kinds->currentText();
    const std::vector<LocationKind>& allowed = op.*end.allowed;
    const QStringList texts = vx::forms::kindTexts(allowed);
    QStringList current;
    for (int i = 0; i < end.kinds->count(); ++i)
        current << end.kinds->itemText(i);
    // The same items again would only repaint the list.
    if (current != texts) {
        end.kinds->clear();
        end.kinds->addItems(texts);
    }
    vx::forms::KindValues values;
    values.address = fieldFilled(end.addressColumn);
    values.borderCrossing = fieldFilled(end.ptfColumn);
    values.customs = fieldFilled(end.customsColumn);
    if (const auto kind = vx::forms::preselectKind(allowed, values)) {
        end.kinds->setCurrentIndex(end.kinds->findText(vx::forms::locationKindText(*kind)));
        showKind(end, kind);
    } else {
        // No current item; the editors keep the visibility they had.
        end.kinds->setCurrentIndex(-1);
        if (end.kinds->currentText() != kept)
            end.kinds->setEditText(kept);
    }
}

void TfeTransp::operationTypeRule(const QString& text)
{
    if (text.isEmpty()) {
        hideAllRouteEditors();
        ButtonLocIncDesc->hide();
        return;
    }
    if (const OperationRoute* op = vx::forms::findOperationRoute(text)) {
        rebuildKinds(start_, *op);
        rebuildKinds(final_, *op);
    }
    ButtonLocIncDesc->setVisible(!GroupBoxLocIncarcare->isHidden() || !GroupBoxLocDescarcare->isHidden());
}

QString TfeTransp::operationText() const
{
    // What the operation editor shows for the current row, read from its list.
    const int row = cxDBLookupComboBoxTipOp->rowOfKey(dsAnafETransp->fieldByName("cod_tip_op_transp").value());
    return row < 0 ? QString() : dseTranspTipOp->displayTextAt(row, dseTranspTipOp->fieldByName("den_op").index());
}

void TfeTransp::cxDBLookupComboBoxTipOpPropertiesChange()
{
    // The declarations close only to be read again at once (another document,
    // a refresh): the rule runs for what they show then.
    if (!dsAnafETransp->isActive())
        return;
    operationTypeRule(cxDBLookupComboBoxTipOp->shownText());
}

void TfeTransp::kindRule(RouteEnd& end)
{
    const QString text = end.kinds->currentText();
    if (text.isEmpty()) {
        showKind(end, std::nullopt);
        if (end.decidesLocIncDesc)
            ButtonLocIncDesc->hide();
        return;
    }
    const auto kind = vx::forms::locationKindFromText(text);
    if (!kind)
        return;
    showKind(end, kind);
    if (end.decidesLocIncDesc)
        ButtonLocIncDesc->setVisible(*kind == LocationKind::Address);
}

void TfeTransp::ComboBoxSelectLocStartChange() { kindRule(start_); }
void TfeTransp::ComboBoxSelectLocFinalChange() { kindRule(final_); }
