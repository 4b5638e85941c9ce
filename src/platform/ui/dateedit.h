#pragma once
// A date (or date-time) editor that can be empty: a null value shows blank,
// the clear button, Delete or Backspace over the whole text empty it, and
// typing a digit into an empty editor starts from today.
#include <QDateTimeEdit>
#include <QVariant>

namespace vx::ui {

class NullableDateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit NullableDateEdit(QWidget* parent = nullptr, bool withTime = false);

    bool withTime() const { return withTime_; }
    void setWithTime(bool withTime);

    bool isNull() const;
    void setNull();
    // QDate (date editor) or QDateTime (Qt::UTC container); invalid when null.
    QVariant value() const;
    void setValue(const QVariant& v);

    // Empties the editor (as the clear button does).
    void clear() override;

signals:
    // The value changed, by the user or by code (null included).
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QDateTime sentinel() const;
    bool withTime_ = false;
};

}  // namespace vx::ui
