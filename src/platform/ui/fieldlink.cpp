/*
 * Binds one editor widget to one named field of a dataset. The dataset's signals funnel into
 * refresh(), which looks the field up again if needed, re-applies the enabled and read-only state
 * and emits valueChanged() unless the link itself is writing. The enabled state combines the
 * form's intent (formEnabled_) with what the data allows. syncFormIntent() compares the editor's
 * WA_ForceDisabled flag with lastForced_, which is recorded after each setEnabled() this link
 * makes, so only changes made by others count as the form's intent. settingEnabled_ marks the
 * link's own setEnabled() calls so the event filter skips them. writeFromEditor() either only
 * signals the edit or puts the dataset into edit mode and sets the field.
 */
#include "platform/ui/fieldlink.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;

FieldLink::FieldLink(QWidget* editor, std::function<void(bool)> applyReadOnly)
    : QObject(editor), editor_(editor), applyReadOnly_(std::move(applyReadOnly))
{
    // The filter delivers the editor's EnabledChange events to eventFilter(). With no dataset
    // bound yet, applyState() leaves the editor disabled, since isEnabled() is false without a
    // dataset.
    editor_->installEventFilter(this);
    applyState();
}

void FieldLink::bind(Dataset* ds, const QString& fieldName)
{
    // The name is stored before setDataset() so that the resolve() inside it looks up this field.
    fieldName_ = fieldName;
    setDataset(ds);
}

void FieldLink::setDataset(Dataset* ds)
{
    // Every connection from the previous dataset to this link is dropped, so that dataset no
    // longer refreshes this editor.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) {
        connect(ds_, &Dataset::reset, this, &FieldLink::refresh);
        connect(ds_, &Dataset::currentChanged, this, &FieldLink::refresh);
        connect(ds_, &Dataset::rowInserted, this, &FieldLink::refresh);
        connect(ds_, &Dataset::rowRemoved, this, &FieldLink::refresh);
        connect(ds_, &Dataset::stateChanged, this, &FieldLink::refresh);
        connect(ds_, &Dataset::rowChanged, this, &FieldLink::onRowChanged);
        connect(ds_, &Dataset::fieldChanged, this, &FieldLink::onFieldChanged);
        connect(ds_, &Dataset::typingRequested, this, [this] {
            // Not forwarded while this link is writing or the editor is being filled from the
            // dataset, so pending editor text is not written back in the middle of those.
            if (!writing_ && !isUpdating()) emit typingRequested();
        });
        // Queued so that refresh() runs after the destruction has finished, when the QPointer ds_
        // already reads null and the editor is disabled.
        connect(ds_, &QObject::destroyed, this, &FieldLink::refresh, Qt::QueuedConnection);
    }
    resolve();
    refresh();
}

void FieldLink::setFieldName(const QString& fieldName)
{
    fieldName_ = fieldName;
    resolve();
    refresh();
}

void FieldLink::resolve()
{
    // Reset first, so an empty name or no dataset leaves field() returning null.
    fieldIndex_ = -1;
    if (ds_ && !fieldName_.isEmpty()) fieldIndex_ = ds_->fieldByName(fieldName_).index();  // throws when absent
}

vx::data::Field* FieldLink::field() const
{
    // The index is checked against the current field count as well as against -1.
    return ds_ && fieldIndex_ >= 0 && fieldIndex_ < ds_->fieldCount() ? &ds_->fieldAt(fieldIndex_) : nullptr;
}

bool FieldLink::hasRow() const
{
    // An active dataset with no records has no row, because recNo() cannot fall in [0, 0).
    return ds_ && ds_->isActive() && ds_->recNo() >= 0 && ds_->recNo() < ds_->recordCount();
}

QVariant FieldLink::value() const
{
    vx::data::Field* f = field();
    return f && hasRow() ? f->value() : QVariant();
}

void FieldLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    applyState();
}

bool FieldLink::isReadOnly() const
{
    if (readOnly_) return true;
    vx::data::Field* f = field();
    // The field's own read-only flag counts only with auto-write on; with it off the form writes
    // the value itself.
    if (!f || ds_->isReadOnly()) return true;
    return autoWrite_ && f->def().readOnly;
}

bool FieldLink::isEnabled() const
{
    if (!ds_ || !ds_->isActive() || !field()) return false;
    // An active but empty dataset still enables a writable editor, so typing can start a new row;
    // with no row and read-only it is disabled.
    return hasRow() || !isReadOnly();
}

void FieldLink::setAutoWrite(bool on)
{
    autoWrite_ = on;
    applyState();
}

void FieldLink::setFormEnabled(bool enabled)
{
    // Any pending setEnabled() of the form is synced first, so lastForced_ is current and a later
    // sync cannot override this explicit value with that older change.
    syncFormIntent();
    formEnabled_ = enabled;
    applyState();
}

void setFormEnabled(QWidget* widget, bool enabled)
{
    // Only a direct child counts: a FieldLink is a child of its own editor, so links of editors
    // nested inside the widget are not picked up.
    if (auto* link = widget->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly))
        link->setFormEnabled(enabled);
    else
        widget->setEnabled(enabled);
}

void FieldLink::syncFormIntent()
{
    // The editor's own disabled flag changed since this link set it: the form
    // called setEnabled() on it. (A parent's change leaves the flag as it was.)
    const bool forced = editor_->testAttribute(Qt::WA_ForceDisabled);
    // Example: the link left the flag clear (lastForced_ false), then the form calls
    // setEnabled(false); the flag is now set, differs from lastForced_, and formEnabled_ becomes
    // false.
    if (forced != lastForced_) {
        formEnabled_ = !forced;
        lastForced_ = forced;
    }
}

void FieldLink::applyState()
{
    syncFormIntent();
    {
        // While the guard holds, eventFilter() ignores the EnabledChange that this setEnabled()
        // causes; lastForced_ then records the flag as the link left it.
        QScopedValueRollback guard(settingEnabled_, true);
        editor_->setEnabled(formEnabled_ && isEnabled());
        lastForced_ = editor_->testAttribute(Qt::WA_ForceDisabled);
    }
    if (applyReadOnly_) applyReadOnly_(isReadOnly());
}

bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    // The form enabled or disabled the editor: the data still has its say.
    if (watched == editor_ && event->type() == QEvent::EnabledChange && !settingEnabled_) {
        syncFormIntent();
        // The form enabled the editor, but the data does not allow it, so the editor is turned off
        // again, and this is recorded as the link's own change.
        if (formEnabled_ && editor_->isEnabled() && !isEnabled()) {
            QScopedValueRollback guard(settingEnabled_, true);
            editor_->setEnabled(false);
            lastForced_ = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FieldLink::refresh()
{
    // A name that had no index (-1) is looked up again on each refresh while a dataset is bound.
    if (ds_ && fieldIndex_ < 0 && !fieldName_.isEmpty()) resolve();
    applyState();
    // While writing, no valueChanged() is emitted, so the editor is not refilled with the value it
    // just wrote.
    if (!writing_) emit valueChanged();
}

void FieldLink::onRowChanged(int row)
{
    if (ds_ && row == ds_->recNo()) refresh();
}

void FieldLink::onFieldChanged(int row, int field)
{
    // Only a change to the current row's bound field refreshes the editor.
    if (ds_ && row == ds_->recNo() && field == fieldIndex_) refresh();
}

bool FieldLink::writeFromEditor(const QVariant& v)
{
    // With auto-write off, no read-only or field check is made: the edit is only signalled and
    // counts as accepted.
    if (!autoWrite_) {
        emit userEdited(v);
        return true;
    }
    vx::data::Field* f = field();
    if (!f || isReadOnly()) return false;
    try {
        {
            QScopedValueRollback guard(writing_, true);
            if (!ds_->isEditing()) ds_->edit();
            f = field();
            f->setValue(v);
        }
        // The state is re-applied because entering edit mode may have created a row on an empty
        // dataset.
        applyState();
    } catch (...) {
        handleCurrentException(editor_);
        // The guard has already restored writing_ when the exception left the inner scope, so this
        // refresh emits valueChanged() and the editor shows the field's value again.
        refresh();
        return false;
    }
    emit userEdited(v);
    return true;
}

}  // namespace vx::ui
