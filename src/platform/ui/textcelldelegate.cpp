/*
 * Text cell editing for grid columns. createEditor builds a CellEditor, a frameless line edit with
 * an optional ellipsis button, and updateEditorGeometry sizes it to the cell. setEditorData loads
 * the cell's edit value. setModelData writes it back, turning empty text into null and skipping
 * unchanged values. The upper-case option applies both while typing and again on commit. The
 * button commits and closes the editor, then runs onButton on a later event-loop pass.
 */
#include "platform/ui/textcelldelegate.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "platform/core/error.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;
namespace {

// The line edit of a cell, with the ellipsis button beside it when asked.
class CellEditor : public QWidget {
public:
    CellEditor(QWidget* parent, bool withButton) : QWidget(parent)
    {
        // Zero margins and spacing let the line edit and button fill the cell.
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        text = new QLineEdit(this);
        text->setFrame(false);
        h->addWidget(text, 1);
        if (withButton) {
            button = new QToolButton(this);
            button->setObjectName("ellipsis");
            button->setText(QStringLiteral("..."));
            // With no focus policy, clicking the button leaves focus in the text, so no focus-out
            // reaches eventFilter before clicked.
            button->setFocusPolicy(Qt::NoFocus);
            button->setCursor(Qt::ArrowCursor);
            button->setFixedWidth(22);
            h->addWidget(button);
        }
        // Giving the editor focus gives it to the line edit.
        setFocusProxy(text);
        setAutoFillBackground(true);
        text->installEventFilter(this);
    }

    // The delegate watches this widget, not the text inside it: the focus
    // leaving the text ends the edit here as it ends a plain cell's.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == text && event->type() == QEvent::FocusOut) {
            // A fresh copy with the same reason is sent to the CellEditor itself, which is the
            // widget the delegate watches.
            QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent*>(event)->reason());
            QCoreApplication::sendEvent(this, &out);
        }
        // The original event is not consumed; the line edit still gets it.
        return QWidget::eventFilter(watched, event);
    }

    QLineEdit* text = nullptr;
    QToolButton* button = nullptr;
};

}  // namespace

TextCellDelegate::TextCellDelegate(vx::ui::DataGrid* grid, Options options)
    : QStyledItemDelegate(grid), grid_(grid), options_(std::move(options))
{
}

TextCellDelegate* TextCellDelegate::install(vx::ui::DataGrid* grid, const QString& fieldName, Options options)
{
    const int col = grid->columnIndex(fieldName);
    if (col < 0)
        vx::data::raiseFieldNotFound(fieldName);
    auto* d = new TextCellDelegate(grid, std::move(options));
    grid->view()->setItemDelegateForColumn(col, d);
    return d;
}

QWidget* TextCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* e = new CellEditor(parent, bool(options_.onButton));
    const vx::ui::GridColumn& c = grid_->column(index.column());
    e->text->setAlignment(c.alignment());
    // The length limit applies only when the field's size is positive; a size of 0 leaves the text
    // unlimited.
    if (Dataset* ds = grid_->dataset(); ds && c.fieldIndex() >= 0 && ds->fieldAt(c.fieldIndex()).def().size > 0)
        e->text->setMaxLength(ds->fieldAt(c.fieldIndex()).def().size);
    if (options_.upperCase) {
        QLineEdit* t = e->text;
        // textEdited fires for user edits only, not for setText, so the rewrite below does not
        // trigger itself again.
        connect(t, &QLineEdit::textEdited, t, [t](const QString& s) {
            const QString up = s.toUpper();
            if (up == s)
                return;
            const int pos = t->cursorPosition();
            t->setText(up);
            t->setCursorPosition(pos);
        });
    }
    if (e->button) {
        // The const_cast is needed because createEditor is const, while emitting the delegate's
        // signals needs a non-const object.
        auto* self = const_cast<TextCellDelegate*>(this);
        connect(e->button, &QToolButton::clicked, self, [self, e] {
            // The typed text is kept; the pick then writes over it, so the
            // editor must be gone first or it would commit its old text later.
            emit self->commitData(e);
            emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
            // The grid may be destroyed before the deferred call runs. The QPointer then reads
            // null and onButton is skipped.
            QPointer<vx::ui::DataGrid> grid = self->grid_;
            // The zero-delay timer waits until the closing editor has been handled. With self as
            // context, the call is dropped if the delegate is gone.
            QTimer::singleShot(0, self, [self, grid] {
                if (grid && self->options_.onButton)
                    vx::ui::guarded(grid.data(), self->options_.onButton)();
            });
        });
    }
    return e;
}

void TextCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    // An invalid or null value shows as empty text.
    static_cast<CellEditor*>(editor)->text->setText(v.isValid() && !v.isNull() ? v.toString() : QString());
}

void TextCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text = static_cast<CellEditor*>(editor)->text->text();
    if (options_.upperCase)
        text = text.toUpper();
    const QVariant v = text.isEmpty() ? QVariant() : QVariant(text);
    // An unchanged value must not start an edit.
    const QVariant old = index.data(Qt::EditRole);
    // For example, old null with new empty text returns, and old "A" with new "A" returns. Old
    // null with new "A" writes.
    if (old.isNull() == v.isNull() && (v.isNull() || old.toString() == v.toString()))
        return;
    model->setData(index, v, Qt::EditRole);
}

void TextCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    // The editor takes the whole cell rectangle, button included.
    editor->setGeometry(option.rect);
}

}  // namespace vx::ui
