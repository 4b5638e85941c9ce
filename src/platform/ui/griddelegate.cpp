#include "platform/ui/griddelegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"

namespace vx::ui {

using vx::data::Dataset;
using vx::data::FieldType;

namespace {

bool isInteger(FieldType t) { return t == FieldType::Integer || t == FieldType::LargeInt; }
bool isDecimal(FieldType t) { return t == FieldType::Float || t == FieldType::Numeric; }

// Validators for typed text: integers, and decimals with a point or a comma.
QValidator* numberValidator(FieldType t, QObject* parent)
{
    if (isInteger(t)) return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), parent);
    if (isDecimal(t))
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*([.,]\\d*)?")), parent);
    return nullptr;
}

}  // namespace

// Cell editors by field type: dates get a date editor that can be empty,
// numbers a text box that takes digits only, texts a text box limited to the
// field's size. An empty text writes null.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const GridColumn& c = grid_->column(index.column());
        const FieldType t = c.fieldType();
        if (t == FieldType::Boolean) return nullptr;
        if (t == FieldType::Date || t == FieldType::DateTime)
            return new NullableDateEdit(parent, t == FieldType::DateTime);
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        e->setAlignment(c.alignment());
        if (QValidator* v = numberValidator(t, e)) e->setValidator(v);
        if (Dataset* ds = grid_->dataset(); ds && c.fieldIndex() >= 0 && ds->fieldAt(c.fieldIndex()).def().size > 0)
            e->setMaxLength(ds->fieldAt(c.fieldIndex()).def().size);
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto* d = qobject_cast<NullableDateEdit*>(editor)) {
            d->setValue(v);
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(v.isValid() && !v.isNull() ? v.toString() : QString());
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant v;
        if (auto* d = qobject_cast<NullableDateEdit*>(editor)) {
            v = d->value();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const FieldType t = grid_->column(index.column()).fieldType();
            QString text = e->text();
            if (isInteger(t) || isDecimal(t)) {
                text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
                if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("."))
                    v = QVariant();
                else if (isInteger(t))
                    v = text.toLongLong();
                else
                    v = text.toDouble();
            } else if (!text.isEmpty()) {
                v = text;
            }
        }
        // Writing an unchanged value would put the row in edit mode for nothing.
        const QVariant old = index.data(Qt::EditRole);
        if (old.isNull() == v.isNull() && (v.isNull() || old == v || old.toString() == v.toString())) return;
        model->setData(index, v, Qt::EditRole);
    }

    // An expanded row keeps its values in its first line; its nested view
    // covers the rest.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (grid_->detail_ && option.rect.height() > grid_->baseRowHeight()) {
            QStyleOptionViewItem o(option);
            o.rect.setHeight(grid_->baseRowHeight());
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DataGrid* grid_;
};

QStyledItemDelegate* makeGridDelegate(DataGrid* grid) { return new GridDelegate(grid); }

}  // namespace vx::ui
