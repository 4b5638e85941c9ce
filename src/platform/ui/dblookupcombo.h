#pragma once
// A lookup editor: the bound field holds a key of a list dataset and the
// editor shows the list's text for it. Typing filters the drop-down list
// ("contains", without regard to case); choosing an entry writes its key into
// the bound field. A null key (or one missing from the list) shows empty; the
// clear button, or emptying the text, writes null. A typed text is written on
// leaving the editor, and before the dataset posts, checks or leaves the row:
// one naming an entry (in any letter case) chooses it, another returns to the
// current key's text.
#include <QComboBox>
#include <QHash>
#include <QPointer>

#include "platform/data/dataset.h"
#include "platform/ui/fieldlink.h"

class QCompleter;

namespace vx::ui {

class DatasetModel;

class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    void bind(vx::data::Dataset* ds, const QString& fieldName);
    // The list: its key field and the field shown.
    void setList(vx::data::Dataset* list, const QString& keyField, const QString& listField);
    vx::data::Dataset* list() const { return list_; }
    FieldLink* link() const { return link_; }
    QCompleter* filterCompleter() const { return completer_; }
    void setReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }
    bool isReadOnly() const { return link_->isReadOnly(); }

    // The text shown for the current key (empty for null or an unknown key).
    QString shownText() const { return shown_; }
    // List row of a key, -1 when absent.
    int rowOfKey(const QVariant& key) const;
    // Chooses a list row as the user does (writes its key); -1 clears.
    void choose(int listRow);

    void showPopup() override;

signals:
    // The user chose an entry or cleared the editor.
    void userChanged();
    // The text shown changed, whether by the user or because the dataset
    // moved or was re-read.
    void shownTextChanged(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void setShown(const QString& text);
    void onTextEdited(const QString& text);
    void onCompleterActivated(const QModelIndex& index);
    void commitTypedText();

    FieldLink* link_;
    QPointer<vx::data::Dataset> list_;
    DatasetModel* listModel_;
    QCompleter* completer_;
    QString keyField_;
    QString listField_;
    mutable QHash<QString, int> keyRows_;
    mutable bool keyRowsValid_ = false;
    QString shown_;
};

}  // namespace vx::ui
