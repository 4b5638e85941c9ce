#pragma once
// Editors bound to one field of a dataset through a FieldLink. Each shows the
// current row's value, writes the user's edits at once (the dataset enters
// edit mode on the first one) and emits userChanged() only for the user's own
// edits, never when the dataset moves or is re-read.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/data/dataset.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/fieldlink.h"

namespace vx::ui {

// A one-line text editor. Optional upper-case typing; the field's size is the
// maximum length; integer and decimal fields take digits only (a comma is
// read as the decimal point). An empty text writes null.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void bind(vx::data::Dataset* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }

    void setUpperCase(bool upper) { upper_ = upper; }
    bool upperCase() const { return upper_; }
    // Editor-level read-only; the field's and the dataset's also apply.
    void setReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

signals:
    void userChanged();

private:
    void showValue();
    void onTextEdited(const QString& text);

    FieldLink* link_;
    bool upper_ = false;
};

// A multi-line text editor; the field's size limits the text.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void bind(vx::data::Dataset* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    void setReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

signals:
    void userChanged();

private:
    void showValue();
    void onTextChanged();

    FieldLink* link_;
};

// A date editor (date and time for date-time fields): null shows blank and
// clearing writes null.
class DbDateEdit : public NullableDateEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    void bind(vx::data::Dataset* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    void setReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }

signals:
    void userChanged();

private:
    void showValue();
    void onValueChanged();

    FieldLink* link_;
};

// A check box. For a Boolean field it writes true / false; for another field
// it writes the checked and unchecked values given (for instance "D" and "").
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    explicit DbCheckBox(const QString& text, QWidget* parent = nullptr);
    void bind(vx::data::Dataset* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    void setValues(const QVariant& checked, const QVariant& unchecked);
    void setReadOnly(bool readOnly) { link_->setReadOnly(readOnly); }
    bool isReadOnly() const { return link_->isReadOnly(); }

signals:
    void userChanged();

protected:
    void nextCheckState() override;

private:
    void showValue();
    void onClicked(bool checked);

    FieldLink* link_;
    QVariant checked_ = true;
    QVariant unchecked_ = false;
};

}  // namespace vx::ui
