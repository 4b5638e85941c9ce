/*
 * Implements CodePicker, a generic modal dialog for picking a code, built entirely from a
 * CodePickerDef: the object and dataset names, the query text, the fields, the grid columns and
 * the OK button's name. TfGenCPV builds one for CPV codes and exposes its parts under its own
 * member names. The list opens only on the first program-made showing and is not queried again
 * afterwards, so a later showing keeps the earlier rows and position. Activating a row or pressing
 * OK accepts the dialog, and the caller checks hasChoice.
 */
#include "forms/fgencpv.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"

TfGenCPV* fGenCPV = nullptr;

namespace vx::forms {

CodePicker::CodePicker(const CodePickerDef& def, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(def.objectName));
    setWindowTitle(QString::fromLatin1(def.objectName));
    setModal(true);

    // The code lists use the conQuvGen connection, which is separate from the conQuv connection
    // used by the address pickers.
    list_ = new vx::data::Dataset(QString::fromLatin1(def.datasetName), this);
    list_->setConnection(dmCon ? dmCon->conQuvGen : nullptr);
    list_->setSql(QString::fromLatin1(def.sql));
    for (const char* f : def.fields)
        field(list_, f, vx::data::FieldType::Memo, 0, false, true);

    auto* v = new QVBoxLayout(this);
    title_ = label(this, "Label1", QString::fromLatin1(def.title));
    QFont f = title_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title_->setFont(f);
    v->addWidget(title_);

    grid_ = make<vx::ui::DataGrid>(this, "cxGrid1");
    setupListGrid(grid_, list_, true);
    for (const auto& c : def.columns)
        grid_->addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption), c.width);
    v->addWidget(grid_, 1);
    // Activating a row, for example by double-clicking it, accepts at once, just as OK does.
    connect(grid_, &vx::ui::DataGrid::rowActivated, this, [this] { accept(); });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ok_ = button(this, def.okName, "OK", [this] { accept(); });
    ok_->setMinimumWidth(90);
    bottom->addWidget(ok_);
    v->addLayout(bottom);
    resize(820, 600);
}

// True only when the list is open, has a current record (recNo of 0 or more), and the grid's
// filter model maps that record to a shown row. A proxy row of -1 means the filter hides it.
bool CodePicker::hasChoice() const
{
    // A row under the filter, in a collapsed group or not.
    return list_->isActive() && list_->recNo() >= 0 && grid_->filterModel()->proxyRow(list_->recNo()) >= 0;
}

void CodePicker::FormShow()
{
    // An open list is left as it is, so its rows are read once for the life of the dialog.
    if (!list_->isActive())
        list_->open();
}

void CodePicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}

}  // namespace vx::forms

namespace {

// Ordered by code, and both grid captions use the field names as they are.
const vx::forms::CodePickerDef kCpv{
    "fGenCPV",
    "Lista de coduri CPV (Common Procurement Vocabulary)",
    "dsCpv",
    "select cod_cpv, den_cpv_ro\nfrom n_cpv\norder by cod_cpv",
    {"cod_cpv", "den_cpv_ro"},
    {{"cod_cpv", "cod_cpv", 140}, {"den_cpv_ro", "den_cpv_ro", 620}},
    "ButtonOk",
};

}  // namespace

TfGenCPV::TfGenCPV(QWidget* parent) : CodePicker(kCpv, parent)
{
    fGenCPV = this;
    dsCpv = list();
    // Found by the object name "Label1", which the CodePicker constructor gives the title label.
    Label1 = findChild<QLabel*>("Label1");
    cxGrid1 = grid();
    ButtonOk = okButton();
}

TfGenCPV::~TfGenCPV()
{
    // Clears the registration only while it still names this instance.
    if (fGenCPV == this)
        fGenCPV = nullptr;
}
