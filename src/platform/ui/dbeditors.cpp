/*
 * Four editors share one pattern around a FieldLink: bind() attaches the link and calls
 * showValue(), showValue() copies the current row's field into the widget inside an UpdateScope,
 * and the widget's change signal runs a handler that returns early while the link is updating. The
 * handler converts the widget's content and calls writeFromEditor(), emitting userChanged() only
 * when that reports a write. The scope is what keeps a display refresh from being written back as
 * an edit. Helpers in the anonymous namespace format a value as editable text and parse typed text
 * back by field type.
 */
#include "platform/ui/dbeditors.h"

#include <QRegularExpressionValidator>

namespace vx::ui {

using vx::data::Dataset;
using vx::data::Field;
using vx::data::FieldType;

namespace {

// These two kinds decide trimming, comma handling, the validator and the right alignment.
bool isInteger(FieldType t) { return t == FieldType::Integer || t == FieldType::LargeInt; }
bool isDecimal(FieldType t) { return t == FieldType::Float || t == FieldType::Numeric; }

QString editText(const Field& f, const QVariant& v)
{
    // A null value shows as empty text, which parseText() reads back as null.
    if (!v.isValid() || v.isNull()) return {};
    switch (f.type()) {
        case FieldType::Date:
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case FieldType::DateTime:
            return f.asDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        default:
            return v.toString();
    }
}

// The value a typed text stands for; invalid (nothing to write) while the
// text is not yet a value, a null QVariant (written as null) for an empty text.
bool parseText(FieldType t, const QString& typed, QVariant& out)
{
    QString text = typed;
    // Only numbers are trimmed and have a comma read as a point: " 12,5" becomes "12.5" and parses
    // to 12.5.
    if (isInteger(t) || isDecimal(t)) text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    // An empty text succeeds with a null QVariant, so clearing the editor writes null.
    if (text.isEmpty()) {
        out = QVariant();
        return true;
    }
    bool ok = true;
    switch (t) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            // Text the validator lets through mid-typing, such as "-", fails here, so the field
            // keeps its value until the text is a number.
            out = text.toLongLong(&ok);
            return ok;
        case FieldType::Float:
        case FieldType::Numeric:
            out = text.toDouble(&ok);
            return ok;
        case FieldType::Date: {
            // A half-typed date fails to parse and nothing is written.
            const QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
            out = d;
            return d.isValid();
        }
        case FieldType::DateTime: {
            const QDateTime d = QDateTime::fromString(text, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
            out = d;
            return d.isValid();
        }
        default:
            // Other types write the text exactly as typed, untrimmed.
            out = typed;
            return true;
    }
}

}  // namespace

// ---- DbEdit ----

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent), link_(new FieldLink(this, [this](bool ro) { QLineEdit::setReadOnly(ro); }))
{
    // The link's valueChanged refreshes the text when the row moves or the dataset is re-read.
    connect(link_, &FieldLink::valueChanged, this, &DbEdit::showValue);
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
}

void DbEdit::bind(Dataset* ds, const QString& fieldName)
{
    link_->bind(ds, fieldName);
    Field* f = link_->field();
    const FieldType t = f ? f->type() : FieldType::String;
    // Without a positive field size the length falls back to 32767, QLineEdit's own default.
    setMaxLength(f && f->def().size > 0 ? f->def().size : 32767);
    // Drops whatever validator is set before choosing one for this field's type.
    delete validator();
    if (isInteger(t))
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), this));
    else if (isDecimal(t))
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*([.,]\\d*)?")), this));
    else
        setValidator(nullptr);
    // Numbers to the right, unless the form chose an alignment.
    if ((isInteger(t) || isDecimal(t)) && alignment() == (Qt::AlignLeft | Qt::AlignVCenter))
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    showValue();
}

void DbEdit::showValue()
{
    FieldLink::UpdateScope scope(*link_);
    Field* f = link_->field();
    QString text;
    // A read-only editor shows the field's display text, an editable one a text parseText() can
    // read back; with no field or no row the text is empty.
    if (f && link_->hasRow()) text = link_->isReadOnly() ? f->displayText() : editText(*f, f->value());
    // setText() moves the cursor, so it is called only when the text really differs, for instance
    // not when the refresh follows the user's own write.
    if (text != this->text()) setText(text);
}

void DbEdit::onTextEdited(const QString& typed)
{
    if (link_->isUpdating()) return;
    QString text = typed;
    // Upper-casing replaces the text, which would move the cursor to the end, so the position is
    // restored afterwards.
    if (upper_ && text != text.toUpper()) {
        const int pos = cursorPosition();
        text = text.toUpper();
        FieldLink::UpdateScope scope(*link_);
        setText(text);
        setCursorPosition(pos);
    }
    Field* f = link_->field();
    QVariant v;
    // A text that does not parse yet leaves the field untouched.
    if (!parseText(f ? f->type() : FieldType::String, text, v)) return;
    if (link_->writeFromEditor(v)) emit userChanged();
}

// ---- DbMemo ----

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent), link_(new FieldLink(this, [this](bool ro) { QPlainTextEdit::setReadOnly(ro); }))
{
    connect(link_, &FieldLink::valueChanged, this, &DbMemo::showValue);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onTextChanged);
}

void DbMemo::bind(Dataset* ds, const QString& fieldName)
{
    link_->bind(ds, fieldName);
    showValue();
}

void DbMemo::showValue()
{
    FieldLink::UpdateScope scope(*link_);
    Field* f = link_->field();
    // Every field type is shown through its string form.
    const QString text = f && link_->hasRow() ? f->asString() : QString();
    if (text != toPlainText()) setPlainText(text);
}

void DbMemo::onTextChanged()
{
    if (link_->isUpdating()) return;
    QString text = toPlainText();
    Field* f = link_->field();
    // The text is cut back to the field size by removing the characters just before the cursor.
    // Example: size 10, 12 characters with the cursor at 8 gives excess 2 and from 6, so
    // characters 6 and 7 go and the cursor is put at 6.
    if (f && f->def().size > 0 && text.size() > f->def().size) {
        // Over the field's size: the typed text that does not fit is dropped.
        QTextCursor c = textCursor();
        const int pos = c.position();
        const int excess = int(text.size()) - f->def().size;
        const int from = std::max(0, pos - excess);
        text.remove(from, pos - from);
        // When the cursor is too near the start to absorb the excess (cursor 1, excess 3), only
        // one character goes there and the rest is cut from the end.
        if (text.size() > f->def().size) text.truncate(f->def().size);
        FieldLink::UpdateScope scope(*link_);
        setPlainText(text);
        c = textCursor();
        c.setPosition(std::min<int>(from, int(text.size())));
        setTextCursor(c);
    }
    // An empty memo writes null instead of an empty string.
    if (link_->writeFromEditor(text.isEmpty() ? QVariant() : QVariant(text))) emit userChanged();
}

// ---- DbDateEdit ----

DbDateEdit::DbDateEdit(QWidget* parent)
    : NullableDateEdit(parent), link_(new FieldLink(this, [this](bool ro) { NullableDateEdit::setReadOnly(ro); }))
{
    connect(link_, &FieldLink::valueChanged, this, &DbDateEdit::showValue);
    connect(this, &NullableDateEdit::valueChanged, this, &DbDateEdit::onValueChanged);
}

void DbDateEdit::bind(Dataset* ds, const QString& fieldName)
{
    link_->bind(ds, fieldName);
    Field* f = link_->field();
    {
        FieldLink::UpdateScope scope(*link_);
        // Inside a scope, so any dateTimeChanged caused by changing the format is not written to
        // the field.
        setWithTime(f && f->type() == FieldType::DateTime);
    }
    showValue();
}

void DbDateEdit::showValue()
{
    FieldLink::UpdateScope scope(*link_);
    Field* f = link_->field();
    // No field, no current row or a null field all show blank.
    if (!f || !link_->hasRow() || f->isNull())
        setNull();
    else if (f->type() == FieldType::DateTime)
        setValue(f->asDateTime());
    else
        setValue(f->asDate());
}

void DbDateEdit::onValueChanged()
{
    if (link_->isUpdating()) return;
    // value() is invalid when the editor is blank, so clearing writes null.
    if (link_->writeFromEditor(value())) emit userChanged();
}

// ---- DbCheckBox ----

DbCheckBox::DbCheckBox(QWidget* parent) : DbCheckBox(QString(), parent) {}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_(new FieldLink(this, nullptr))
{
    connect(link_, &FieldLink::valueChanged, this, &DbCheckBox::showValue);
    connect(this, &QCheckBox::clicked, this, &DbCheckBox::onClicked);
}

void DbCheckBox::bind(Dataset* ds, const QString& fieldName)
{
    link_->bind(ds, fieldName);
    showValue();
}

void DbCheckBox::setValues(const QVariant& checked, const QVariant& unchecked)
{
    checked_ = checked;
    unchecked_ = unchecked;
    showValue();
}

void DbCheckBox::nextCheckState()
{
    // Blocks toggling by mouse and keyboard while read-only.
    if (!link_->isReadOnly()) QCheckBox::nextCheckState();
}

void DbCheckBox::showValue()
{
    FieldLink::UpdateScope scope(*link_);
    Field* f = link_->field();
    bool on = false;
    if (f && link_->hasRow() && !f->isNull()) {
        const QVariant v = f->value();
        // Booleans compare as booleans only for a Boolean field with a bool checked_; otherwise
        // the texts compare, so with checked_ "D" only a field holding "D" shows checked and any
        // other value shows unchecked.
        on = f->type() == FieldType::Boolean && checked_.metaType().id() == QMetaType::Bool
                 ? v.toBool() == checked_.toBool()
                 : v.toString() == checked_.toString();
    }
    setChecked(on);
}

void DbCheckBox::onClicked(bool checked)
{
    // clicked is still emitted on a read-only box, so the write is refused here too.
    if (link_->isUpdating() || link_->isReadOnly()) return;
    if (link_->writeFromEditor(checked ? checked_ : unchecked_)) emit userChanged();
}

}  // namespace vx::ui
