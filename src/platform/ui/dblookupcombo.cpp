/*
 * The combo's items and its completer share one read-only DatasetModel over the list dataset, with
 * the list field as column 0, while a FieldLink ties the editor to the bound field holding a key.
 * showValue() maps the field's key to a list row through rowOfKey()'s cached key-to-row hash and
 * shows that row's text, keeping it in shown_; choose() goes the other way and writes a row's key,
 * or null for -1. Typed text is settled by commitTypedText() on focus loss or when the link asks
 * for it, and any change of the list drops the hash and refreshes the display.
 */
#include "platform/ui/dblookupcombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>

#include "platform/ui/datasetmodel.h"

namespace vx::ui {

using vx::data::Dataset;

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent), listModel_(new DatasetModel(this)), completer_(new QCompleter(this))
{
    setEditable(true);
    // Editable for typing and filtering, but Enter never adds the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    listModel_->setReadOnly(true);
    setModel(listModel_);
    completer_->setModel(listModel_);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setCompletionColumn(0);
    completer_->setMaxVisibleItems(15);
    setCompleter(completer_);
    lineEdit()->setClearButtonEnabled(true);

    // Read-only reaches only the line edit; the drop-down and choose() check the link's read-only
    // themselves.
    link_ = new FieldLink(this, [this](bool ro) { lineEdit()->setReadOnly(ro); });
    connect(link_, &FieldLink::valueChanged, this, &DbLookupCombo::showValue);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DbLookupCombo::onTextEdited);
    // The row is saved, checked or left while the text typed is still here
    // (a navigator's button takes no focus): it is written first.
    connect(link_, &FieldLink::typingRequested, this, [this] {
        // The completer's popup is hidden first so it does not act on the text after it has been
        // settled.
        if (completer_->popup() && completer_->popup()->isVisible()) completer_->popup()->hide();
        commitTypedText();
    });
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
        // activated is ignored while the link refreshes the display, so only the user's choices
        // are written.
        if (!link_->isUpdating()) choose(row);
    });
    // The list is read again: keys may now be found, or be gone.
    auto listChanged = [this] {
        keyRowsValid_ = false;
        showValue();
    };
    connect(listModel_, &QAbstractItemModel::modelReset, this, listChanged);
    connect(listModel_, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(listModel_, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(listModel_, &QAbstractItemModel::dataChanged, this, listChanged);
}

void DbLookupCombo::bind(Dataset* ds, const QString& fieldName)
{
    link_->bind(ds, fieldName);
    showValue();
}

void DbLookupCombo::setList(Dataset* list, const QString& keyField, const QString& listField)
{
    // The scope keeps the index changes made while swapping the list from being taken as a choice.
    FieldLink::UpdateScope scope(*link_);
    if (list) {
        // The field names are checked before any member changes, so a bad name leaves the old list
        // in place.
        list->fieldByName(keyField);  // both throw when absent
        list->fieldByName(listField);
    }
    list_ = list;
    keyField_ = keyField;
    listField_ = listField;
    listModel_->clearColumns();
    listModel_->setDataset(list);
    // Only the list field becomes a column, so model column 0 is always the shown text.
    if (list) listModel_->addColumn(listField);
    setModelColumn(0);
    completer_->setCompletionColumn(0);
    keyRowsValid_ = false;
    showValue();
}

int DbLookupCombo::rowOfKey(const QVariant& key) const
{
    // A null or invalid key finds no row, so it shows empty.
    if (!list_ || !list_->isActive() || !key.isValid() || key.isNull()) return -1;
    const vx::data::Field* kf = list_->findField(keyField_);
    if (!kf) return -1;
    if (!keyRowsValid_) {
        keyRows_.clear();
        const int n = list_->recordCount();
        // Rows are inserted from last to first and a later insert overwrites, so for key "A" at
        // rows 2 and 5 the hash keeps row 2.
        for (int r = n - 1; r >= 0; --r)  // the first row wins for a repeated key
            keyRows_.insert(list_->valueAt(r, kf->index()).toString(), r);
        keyRowsValid_ = true;
    }
    // Keys compare as strings, so an integer key 7 finds a list key stored as "7".
    return keyRows_.value(key.toString(), -1);
}

void DbLookupCombo::setShown(const QString& text)
{
    if (text == shown_) return;
    shown_ = text;
    emit shownTextChanged(text);
}

void DbLookupCombo::showValue()
{
    FieldLink::UpdateScope scope(*link_);
    const int row = link_->hasRow() ? rowOfKey(link_->value()) : -1;
    const vx::data::Field* lf = list_ ? list_->findField(listField_) : nullptr;
    const QString text = row >= 0 && lf ? list_->displayTextAt(row, lf->index()) : QString();
    // -1 clears the selection; the edit text is set after it because changing the index also
    // changes that text.
    if (currentIndex() != row) setCurrentIndex(row);
    if (currentText() != text) setEditText(text);
    setShown(text);
}

void DbLookupCombo::choose(int listRow)
{
    if (link_->isReadOnly() || !link_->field()) {
        showValue();
        return;
    }
    QVariant key;
    if (listRow >= 0 && list_ && list_->isActive() && listRow < list_->recordCount()) {
        if (const vx::data::Field* kf = list_->findField(keyField_)) key = list_->valueAt(listRow, kf->index());
    }
    const QVariant old = link_->value();
    // Keys compare as strings, and null equals null; with no current row a write is always
    // attempted.
    const bool same =
        link_->hasRow() && old.isNull() == key.isNull() && (key.isNull() || old.toString() == key.toString());
    if (same) {
        showValue();
        return;
    }
    const bool written = link_->writeFromEditor(key);
    // The display is refreshed whether or not the write succeeded, so a refused key shows its old
    // text again.
    showValue();
    if (written) emit userChanged();
}

void DbLookupCombo::onTextEdited(const QString& text)
{
    // Emptying the text (the clear button or deleting it) clears the key.
    if (text.isEmpty() && !link_->isUpdating()) choose(-1);
}

void DbLookupCombo::commitTypedText()
{
    const QString text = currentText();
    // Text that still reads as the shown text means nothing was typed.
    if (text == shown_) return;
    if (text.trimmed().isEmpty()) {
        choose(-1);
        return;
    }
    // A text naming an entry exactly (in any letter case) chooses it.
    const int row = findText(text.trimmed(), Qt::MatchFixedString);
    if (row >= 0) {
        choose(row);
        return;
    }
    // No entry matches: the key stays as it was and the typed text is replaced by the shown text.
    showValue();
    FieldLink::UpdateScope scope(*link_);
    setEditText(shown_);
}

void DbLookupCombo::focusOutEvent(QFocusEvent* event)
{
    // Focus moving into a popup is not leaving the editor, so the text is not settled then.
    if (event->reason() != Qt::PopupFocusReason && !link_->isUpdating()) commitTypedText();
    QComboBox::focusOutEvent(event);
}

void DbLookupCombo::showPopup()
{
    // A read-only editor never opens its list.
    if (link_->isReadOnly()) return;
    QComboBox::showPopup();
}

}  // namespace vx::ui
