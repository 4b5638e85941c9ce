#pragma once
// The code pickers over the general database: a read-only list of codes in a
// grid with a filter row and an OK button. The list is read the first time a
// picker is shown and kept afterwards, on the row last chosen. The caller
// reads the chosen code from the list's current row after OK; OK while the
// filter row hides every code closes the picker as cancelled.
#include <QDialog>
#include <QString>
#include <vector>

#include "platform/data/dataset.h"

class QLabel;
class QPushButton;

namespace vx::ui {
class DataGrid;
}

namespace vx::forms {

// What sets one picker apart from another.
struct CodePickerDef {
    struct Column {
        const char* field;
        const char* caption;
        int width;
    };
    const char* objectName;  // also the window caption
    const char* title;       // text of the label over the grid
    const char* datasetName;
    const char* sqlName;  // the list's SQL, a resource of the forms
    std::vector<const char*> fields;  // every field a wide text
    std::vector<Column> columns;
    const char* okName;  // objectName of the OK button
};

class CodePicker : public QDialog {
    Q_OBJECT
public:
    CodePicker(const CodePickerDef& def, QWidget* parent);

    vx::data::Dataset* list() const { return list_; }
    vx::ui::DataGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return ok_; }

    // Opens the list when it is closed; an open list is not read again.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    vx::data::Dataset* list_;
    vx::ui::DataGrid* grid_;
    QLabel* title_;
    QPushButton* ok_;
};

}  // namespace vx::forms
