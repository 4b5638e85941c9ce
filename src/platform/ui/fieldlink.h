#pragma once
// The binding of one editor to one field of a dataset, shared by every bound
// editor: it tells the editor when to show the value again (current row
// moved, row or field changed, dataset opened or closed), keeps the editor
// enabled and read-only as the dataset allows, and writes the user's edits
// (putting the dataset into edit mode first; on a dataset without rows that
// starts a new row).
//
// Before the dataset posts, checks or leaves its row, every bound editor
// hands over what the user typed and it still holds (typingRequested): an
// editor that writes each edit at once has nothing left; one that writes on
// leaving it (a lookup's typed text) writes it then.
//
// The editor is disabled while the dataset is closed, or empty and not
// writable. The form has its own say, the form-level enabled state
// (setFormEnabled, or the free function below for any widget of a form): the
// editor is enabled only when both the form and the data allow it, and the
// form's state holds whatever the dataset does afterwards (closed, read
// again, its controls paused and resumed). A plain setEnabled() of the form
// on the editor is taken as its state too, when Qt reports it.
#include <functional>

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "platform/data/dataset.h"

class QWidget;

namespace vx::ui {

class FieldLink : public QObject {
    Q_OBJECT
public:
    // `editor` is the bound widget (enabled state); applyReadOnly sets its
    // read-only look and behaviour.
    FieldLink(QWidget* editor, std::function<void(bool)> applyReadOnly);

    void bind(vx::data::Dataset* ds, const QString& fieldName);
    void setDataset(vx::data::Dataset* ds);
    void setFieldName(const QString& fieldName);
    vx::data::Dataset* dataset() const { return ds_; }
    const QString& fieldName() const { return fieldName_; }
    vx::data::Field* field() const;  // nullptr when unbound or the field is absent

    // The current row's value; null when there is no row.
    QVariant value() const;
    bool hasRow() const;

    // Editor-level read-only (on top of the field's and the dataset's).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;  // editor, field or dataset read-only
    bool isEnabled() const;   // what the data allows

    // The form-level enabled state; true unless the form says otherwise.
    void setFormEnabled(bool enabled);
    bool formEnabled() const { return formEnabled_; }

    // When off, a user edit is only signalled (userEdited), not written: the
    // form writes it itself (the editor then stays usable on a read-only field).
    void setAutoWrite(bool on);
    bool autoWrite() const { return autoWrite_; }

    // Writes a user edit. Errors (for instance a refused edit mode) are shown
    // in the error dialog and the editor shows the field's value again.
    // Returns whether the value was written.
    bool writeFromEditor(const QVariant& v);

    // While true, the editor is being filled from the dataset: its change
    // signals are not user edits.
    bool isUpdating() const { return updating_ > 0; }
    struct UpdateScope {
        explicit UpdateScope(FieldLink& l) : link(l) { ++link.updating_; }
        ~UpdateScope() { --link.updating_; }
        FieldLink& link;
    };

    // Re-applies the enabled and read-only state.
    void applyState();

signals:
    // The editor must show value() again.
    void valueChanged();
    // A user edit was accepted (written, or signalled when auto-write is off).
    void userEdited(const QVariant& value);
    // The dataset is about to post, check or leave its row: the editor writes
    // what the user typed and it has not written yet.
    void typingRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resolve();
    void refresh();
    void syncFormIntent();
    void onRowChanged(int row);
    void onFieldChanged(int row, int field);

    QWidget* editor_;
    std::function<void(bool)> applyReadOnly_;
    QPointer<vx::data::Dataset> ds_;
    QString fieldName_;
    int fieldIndex_ = -1;
    bool readOnly_ = false;
    bool autoWrite_ = true;
    bool writing_ = false;
    int updating_ = 0;
    bool formEnabled_ = true;  // the form's own setEnabled() on the editor
    bool lastForced_ = false;  // the editor's explicit disabled flag as this link left it
    bool settingEnabled_ = false;
};

// Sets a form's widget enabled or disabled as the form's own say: a bound
// editor keeps it in its link (the data still has its say), any other widget
// (a button, a group of editors) takes it as setEnabled().
void setFormEnabled(QWidget* widget, bool enabled);

}  // namespace vx::ui
