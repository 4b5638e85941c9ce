/*
 * Makes a QDateTimeEdit nullable by treating its minimum date-time as the null value: the
 * special-value text shows it blank, isNull() tests for it and setNull() and clear() return to it.
 * value() and setValue() convert between that sentinel and an invalid QVariant, and between the
 * editor's UTC date-time and a QDate or QDateTime chosen by withTime_. Every change, by code or by
 * the user, reaches valueChanged() through dateTimeChanged, and the key and mouse handlers make an
 * empty editor start from today.
 */
#include "platform/ui/dateedit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace vx::ui {

NullableDateEdit::NullableDateEdit(QWidget* parent, bool withTime) : QDateTimeEdit(parent)
{
    // Every date-time built in this class is tagged Qt::UTC, so the editor uses the same spec and
    // dateTime() compares directly with the sentinel.
    setTimeSpec(Qt::UTC);
    setCalendarPopup(true);
    // The lowest date stands for "no value" and shows as a blank.
    setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC));
    // A single space rather than an empty string, because an empty special value text turns the
    // feature off and the sentinel would show as a real date.
    setSpecialValueText(QStringLiteral(" "));
    setWithTime(withTime);
    QAction* clearAction =
        lineEdit()->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
    clearAction->setObjectName("clearAction");
    clearAction->setToolTip(QStringLiteral("Sterge data"));
    connect(clearAction, &QAction::triggered, this, [this] {
        // A read-only editor ignores the button; editingFinished is emitted by hand because
        // emptying from code does not emit it.
        if (isReadOnly()) return;
        clear();
        emit editingFinished();
    });
    // dateTimeChanged also fires for changes made from code, so valueChanged reports setValue()
    // and setNull() as well.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &NullableDateEdit::valueChanged);
    // Starts null, after setWithTime() has fixed the display format.
    setDateTime(sentinel());
}

void NullableDateEdit::setWithTime(bool withTime)
{
    withTime_ = withTime;
    setDisplayFormat(withTime ? QStringLiteral("dd.MM.yyyy HH:mm:ss") : QStringLiteral("dd.MM.yyyy"));
}

QDateTime NullableDateEdit::sentinel() const { return minimumDateTime(); }

// The editor cannot go below its minimum, so this holds only at the sentinel.
bool NullableDateEdit::isNull() const { return dateTime() <= sentinel(); }

void NullableDateEdit::setNull() { setDateTime(sentinel()); }

void NullableDateEdit::clear() { setNull(); }

QVariant NullableDateEdit::value() const
{
    if (isNull()) return {};
    // A date-only editor drops the time part and returns a QDate at the date shown.
    if (withTime_) return dateTime();
    return date();
}

void NullableDateEdit::setValue(const QVariant& v)
{
    // Both an invalid variant and a typed null variant mean no value.
    if (!v.isValid() || v.isNull()) {
        setNull();
        return;
    }
    // A QDate is placed at midnight UTC; an invalid one empties the editor.
    if (v.metaType().id() == QMetaType::QDate) {
        const QDate d = v.toDate();
        if (d.isValid())
            setDateTime(QDateTime(d, QTime(0, 0), Qt::UTC));
        else
            setNull();
        return;
    }
    // Any other type, a string for instance, goes through toDateTime(); one that does not convert
    // empties the editor.
    QDateTime dt = v.toDateTime();
    if (!dt.isValid()) {
        setNull();
        return;
    }
    // A naive value: keep its fields as they read.
    setDateTime(QDateTime(dt.date(), dt.time(), Qt::UTC));
}

void NullableDateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Delete or Backspace empty the whole editor only when it is already empty or all its text is
    // selected; otherwise they edit the current section as usual.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !isReadOnly() &&
        (isNull() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        event->accept();
        return;
    }
    // A digit typed into a blank editor first jumps to today at midnight with the day section
    // selected, so the base handler then types over the day.
    if (isNull() && !isReadOnly() && key >= Qt::Key_0 && key <= Qt::Key_9) {
        setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC));
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateTimeEdit::keyPressEvent(event);
}

void NullableDateEdit::mousePressEvent(QMouseEvent* event)
{
    const bool wasNull = isNull();
    QDateTimeEdit::mousePressEvent(event);
    // wasNull is read before the base press, which may open the calendar; the calendar would
    // otherwise open on the sentinel's month, so only its page moves to today and the value stays
    // null.
    if (wasNull && calendarWidget() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

}  // namespace vx::ui
