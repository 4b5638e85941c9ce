/*
 * Builds a modal picker from a CodePickerDef. It makes a query on the general connection with each
 * listed field as a read-only memo, a grid with the def's columns, and an OK button that runs
 * acceptChoice on the grid. A double click accepts as well. The list is opened on a
 * non-spontaneous show.
 */
#include "forms/codepicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridchoice.h"

namespace vx::forms {

CodePicker::CodePicker(const CodePickerDef& def, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(def.objectName));
    setWindowTitle(QString::fromLatin1(def.objectName));
    setModal(true);

    // When dmCon is not set, the query gets a null connection.
    list_ = vx::data::query(this, def.datasetName, dmCon ? dmCon->conQuvGen : nullptr, sqlText(def.sqlName));
    for (const char* f : def.fields)
        field(list_, f, vx::data::FieldType::Memo, {.readOnly = true});

    auto* v = new QVBoxLayout(this);
    title_ = heading(label(this, "Label1", QString::fromLatin1(def.title)), 2);
    v->addWidget(title_);

    grid_ = make<vx::ui::DataGrid>(this, "cxGrid1");
    setupListGrid(grid_, list_, ListRows::BrowseOnly);
    for (const auto& c : def.columns)
        grid_->addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption), c.width);
    v->addWidget(grid_, 1);
    vx::ui::acceptOnDoubleClick(*this, *grid_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ok_ = button(this, def.okName, "OK", [this] { vx::ui::acceptChoice(*this, {grid_}); });
    ok_->setMinimumWidth(90);
    bottom->addWidget(ok_);
    v->addLayout(bottom);
    resize(820, 600);
}

void CodePicker::FormShow()
{
    if (!list_->isActive())
        list_->open();
}

void CodePicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore from minimized,
    // and do not run FormShow.
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}

}  // namespace vx::forms
