#pragma once
// A text cell editor for grid columns.
#include <QStyledItemDelegate>
#include <functional>

namespace vx::ui {

class DataGrid;

// A text cell editor for a grid column: optional upper-case typing and an
// optional ellipsis button beside the text. The button commits the typed
// text, closes the editor and then runs `onButton`. Empty text writes null;
// the field's size limits the length.
class TextCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Options {
        bool upperCase = false;
        std::function<void()> onButton = {};
    };
    TextCellDelegate(DataGrid* grid, Options options);

    // Puts the delegate on the grid's column of `fieldName`.
    static TextCellDelegate* install(DataGrid* grid, const QString& fieldName, Options options);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    DataGrid* grid_;
    Options options_;
};

}  // namespace vx::ui
