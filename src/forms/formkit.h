#pragma once
// Small helpers the windows share to build their components: every component
// gets its name as objectName, handlers are bound guarded (an exception ends
// in the default error dialog), and the SQL texts come from the resources.
#include <functional>

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "platform/data/dataset.h"
#include "platform/ui/plainmemo.h"

namespace vx::ui {
class DataGrid;
class NullableDateEdit;
class Navigator;
}  // namespace vx::ui

namespace vx::forms {

// The SQL text stored under :/forms/sql/<name>.sql.
QString sqlText(const QString& name);

// Declares a field; the shorthand the windows use for their field lists:
//   field(ds, "nr_doc", FieldType::String, {.size = 15, .required = true})
vx::data::Field& field(vx::data::Dataset* ds, const char* name, vx::data::FieldType type,
                       const vx::data::FieldOptions& options = {});

// The columns of a declaration (a row of anaf_e_transp), in the table's order.
void declareDeclarationColumns(vx::data::Dataset* ds);

template <typename W, typename... Args>
W* make(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption);
// An underlined label with a hand cursor that runs `onClick` when clicked.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& caption, std::function<void()> onClick);
// A push button whose click runs `onClick` guarded.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, std::function<void()> onClick = {});

// Binds a guarded handler to a button's click (for handlers set later).
void onClick(QPushButton* b, std::function<void()> handler);

// A grid over a dataset with the house style: filter row and navigator with
// its record-count panel; a browse-only grid is read-only and its navigator
// has the browse buttons only.
enum class ListRows { BrowseOnly, Editable };
void setupListGrid(vx::ui::DataGrid* grid, vx::data::Dataset* ds, ListRows rows);

// Gives a navigator's record-count panel a fixed size, wide enough for counts
// up to maxCount, so that a new count repaints the panel only instead of
// laying out the whole window again.
void steadyInfoPanel(vx::ui::Navigator* nav, int maxCount = 999999);

// The start date of a search from its date editor; an empty editor refuses
// the search with "Completati data de inceput a cautarii.".
QDate searchStartDate(const vx::ui::NullableDateEdit* editor);

// Adds "caption" and an editor as one row of a two-column grid layout.
void addRow(QGridLayout* lay, int row, QLabel* caption, QWidget* editor, int editorSpan = 1);

// A compact grid layout for label / editor rows.
QGridLayout* formGrid(QWidget* parent = nullptr);
// A vertical layout without margins.
QVBoxLayout* column(int spacing = 4);
// The label with a bold font.
QLabel* bold(QLabel* l);
// A window's title: bold, `pointsLarger` points above the label's own size.
QLabel* heading(QLabel* l, int pointsLarger);

// A memo as high as a few lines of its font (vx::ui::fitToLines): a one-line
// memo does not wrap and shows no scroll bar over its line.
template <typename M>
M* lines(M* memo, int count)
{
    vx::ui::fitToLines(*memo, count);
    return memo;
}

}  // namespace vx::forms
