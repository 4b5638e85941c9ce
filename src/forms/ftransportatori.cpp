/*
 * Builds and runs the transporter picker: a transporter list, three plate lists that follow it on
 * tr_den, and four read-only boxes showing the picked texts. FormShow reopens the lists, locates
 * the caller's values and marks every box Kept. Later list moves or row clicks mark a box Follows,
 * and the Sterge buttons mark a trailer box Cleared. preselecting_ keeps FormShow's own moves from
 * counting as choices. ButtonOKClick copies the box texts back into the p-fields and derives
 * chosen from the box states.
 */
#include "forms/ftransportatori.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridchoice.h"
#include "platform/ui/dbeditors.h"

// Set by the constructor; the destructor clears it only while it still points to this dialog.
TfTransportatori* fTransportatori = nullptr;

using vx::data::Dataset;
using vx::data::FieldType;
using vx::forms::make;

namespace {

// A plate list of the current transporter (master-detail on tr_den).
Dataset* plates(QObject* owner, const char* name, Dataset* master, const char* sqlName, const char* valueField)
{
    // With no dmCon the lists get a null connection. Otherwise all four lists read over conQuv.
    Dataset* d = vx::data::query(owner, name, dmCon ? dmCon->conQuv : nullptr, vx::forms::sqlText(sqlName));
    vx::forms::field(d, "tr_den", FieldType::Memo, {.readOnly = true});
    vx::forms::field(d, valueField, FieldType::Memo, {.readOnly = true});
    d->setUpdateTable(QString(), {"tr_den", valueField});
    // Ties the plate list to the transporter list through tr_den on both sides, so it moves with
    // the current transporter.
    d->setMaster(master, {{"tr_den", "tr_den", {}}});
    return d;
}

}  // namespace

TfTransportatori::TfTransportatori(QWidget* parent) : QDialog(parent)
{
    setObjectName("fTransportatori");
    fTransportatori = this;
    setWindowTitle("fTransportatori");
    setModal(true);

    dsTransportatori = vx::data::query(this, "dsTransportatori", dmCon ? dmCon->conQuv : nullptr,
                                       vx::forms::sqlText("transportatori"));
    // The tr_den field is kept so that ButtonOKClick can compare the box's name with the current
    // row's name.
    dsTransportatoritr_den = &vx::forms::field(dsTransportatori, "tr_den", FieldType::Memo, {.readOnly = true});
    dsTransportatoritr_cod_tara =
        &vx::forms::field(dsTransportatori, "tr_cod_tara", FieldType::String, {.size = 2, .readOnly = true});
    dsTransportatoritr_cod = &vx::forms::field(dsTransportatori, "tr_cod", FieldType::Memo, {.readOnly = true});
    dsTransportatori->setUpdateTable(QString(), {"tr_den"});
    dsNrAutoTransp = plates(this, "dsNrAutoTransp", dsTransportatori, "nr_auto_transp", "nr_auto");
    // The two trailer lists read the same SQL but are separate datasets, so each stands on its own
    // row.
    dsNrRemorca1Transp = plates(this, "dsNrRemorca1Transp", dsTransportatori, "nr_remorca_transp", "nr_remorca");
    dsNrRemorca2Transp = plates(this, "dsNrRemorca2Transp", dsTransportatori, "nr_remorca_transp", "nr_remorca");

    auto* v = new QVBoxLayout(this);
    LabelTitlu = vx::forms::heading(vx::forms::label(this, "LabelTitlu", "Transportatori"), 2);
    v->addWidget(LabelTitlu);

    cxGrid1 = make<vx::ui::DataGrid>(this, "cxGrid1");
    vx::forms::setupListGrid(cxGrid1, dsTransportatori, vx::forms::ListRows::BrowseOnly);
    cxGrid1->addColumn("tr_den", "tr_den", 360);
    cxGrid1->addColumn("tr_cod_tara", "tr_cod_tara", 90);
    cxGrid1->addColumn("tr_cod", "tr_cod", 180);
    v->addWidget(cxGrid1, 3);

    auto* lists = new QHBoxLayout;
    // Captures by reference; it runs only inside the constructor, while lists is alive. The grid
    // pointer is written through the reference into the member.
    auto plateGrid = [&](vx::ui::DataGrid*& grid, const char* name, const char* title, Dataset* ds,
                         const char* fieldName, const char* caption) {
        auto* col = new QVBoxLayout;
        col->addWidget(vx::forms::label(this, (std::string("Label") + name).c_str(), title));
        grid = make<vx::ui::DataGrid>(this, name);
        vx::forms::setupListGrid(grid, ds, vx::forms::ListRows::BrowseOnly);
        grid->addColumn(fieldName, caption, 200);
        col->addWidget(grid, 1);
        lists->addLayout(col, 1);
    };
    plateGrid(cxGrid2, "cxGrid2", "Nr. inmatriculare vehicul", dsNrAutoTransp, "nr_auto", "nr_auto");
    plateGrid(cxGrid3, "cxGrid3", "Nr. inmatriculare remorca 1", dsNrRemorca1Transp, "nr_remorca", "nrRemorca 1");
    plateGrid(cxGrid4, "cxGrid4", "Nr. inmatriculare remorca 2", dsNrRemorca2Transp, "nr_remorca", "nrRemorca 2");
    v->addLayout(lists, 2);

    // The chosen values: each box follows its list, and can be emptied alone.
    GroupBoxDateSelectate = make<QGroupBox>(this, "GroupBoxDateSelectate");
    GroupBoxDateSelectate->setTitle("Date selectate");
    auto* g = new QGridLayout(GroupBoxDateSelectate);
    g->setColumnStretch(1, 1);
    // Each box is bound to its list's field but read-only, so its text changes only by a row
    // choice, a preselection or Sterge.
    auto box = [&](vx::ui::DbEdit*& e, const char* name, Dataset* ds, const char* fieldName) {
        e = make<vx::ui::DbEdit>(GroupBoxDateSelectate, name);
        e->bind(ds, fieldName);
        e->setReadOnly(true);
    };
    box(cxDBMemoDenTransp, "cxDBMemoDenTransp", dsTransportatori, "tr_den");
    box(cxDBMemoNrAuto, "cxDBMemoNrAuto", dsNrAutoTransp, "nr_auto");
    box(cxDBMemoNrRem1, "cxDBMemoNrRem1", dsNrRemorca1Transp, "nr_remorca");
    box(cxDBMemoNrRem2, "cxDBMemoNrRem2", dsNrRemorca2Transp, "nr_remorca");
    // Only the two trailers can be emptied here; the transporter and vehicle boxes have no Sterge
    // button.
    Button2 = vx::forms::button(GroupBoxDateSelectate, "Button2", "Sterge", [this] { Button2Click(); });
    Button3 = vx::forms::button(GroupBoxDateSelectate, "Button3", "Sterge", [this] { Button3Click(); });
    QWidget* gb = GroupBoxDateSelectate;
    vx::forms::addRow(g, 0, vx::forms::label(gb, "LabelDenTransp", "Transportator"), cxDBMemoDenTransp);
    vx::forms::addRow(g, 1, vx::forms::label(gb, "LabelNrAuto", "Nr.Auto"), cxDBMemoNrAuto);
    vx::forms::addRow(g, 2, vx::forms::label(gb, "LabelNrRem1", "Nr.Remorca 1"), cxDBMemoNrRem1);
    g->addWidget(Button2, 2, 2);
    vx::forms::addRow(g, 3, vx::forms::label(gb, "LabelNrRem2", "Nr.Remorca 2"), cxDBMemoNrRem2);
    g->addWidget(Button3, 3, 2);
    v->addWidget(GroupBoxDateSelectate);

    // A box follows its list again once the list moves or is read again, or
    // the user clicks one of its rows (the current one too).
    Dataset* const followed[] = {dsTransportatori, dsNrAutoTransp, dsNrRemorca1Transp, dsNrRemorca2Transp};
    vx::ui::DataGrid* const grids[] = {cxGrid1, cxGrid2, cxGrid3, cxGrid4};
    vx::ui::DbEdit* const shown[] = {cxDBMemoDenTransp, cxDBMemoNrAuto, cxDBMemoNrRem1, cxDBMemoNrRem2};
    // For list i, a move or a reset marks box i Follows unless FormShow is preselecting. A row
    // click marks it Follows always and copies the field into the box. Clicking the current row
    // moves nothing, so without the copy a cleared box would stay empty.
    for (int i = 0; i < 4; ++i) {
        // i is captured by value, so each lambda keeps its own index after the loop.
        auto follow = [this, i] {
            if (!preselecting_)
                boxes_[i] = Box::Follows;
        };
        connect(followed[i], &Dataset::currentChanged, this, follow);
        connect(followed[i], &Dataset::reset, this, follow);
        vx::ui::onRowClicked(*grids[i], this, [this, i, box = shown[i]] {
            boxes_[i] = Box::Follows;
            box->setText(box->link()->value().toString());  // the box's field is text
        });
    }
    // Runs once the plate lists follow the transporter.
    dsTransportatori->afterScroll = [this](Dataset&) { transporterMoved(); };

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    ButtonOK = vx::forms::button(this, "ButtonOK", "OK", [this] { ButtonOKClick(); });
    ButtonOK->setMinimumWidth(90);
    bottom->addWidget(ButtonOK);
    v->addLayout(bottom);
    resize(760, 640);
}

TfTransportatori::~TfTransportatori()
{
    if (fTransportatori == this)
        fTransportatori = nullptr;
}

void TfTransportatori::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Only a show made by the program reruns FormShow, so restoring keeps the user's choices;
    // guard reports any exception.
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}

void TfTransportatori::FormShow()
{
    // preselecting_ stays true for the whole function and is restored on every exit, a throwing
    // openOrRefresh or locate too. The follow lambdas and transporterMoved therefore ignore the
    // moves made here.
    QScopedValueRollback<bool> quiet(preselecting_, true);
    // Reset first: a dialog closed without OK reports nothing chosen.
    chosen = {};
    for (Dataset* ds : {dsTransportatori, dsNrAutoTransp, dsNrRemorca1Transp, dsNrRemorca2Transp})
        ds->openOrRefresh();

    // Each step needs the earlier inputs, not that their search succeeded.
    struct Step {
        vx::ui::DbEdit* box;
        Dataset* list;
        const char* field;
        const QString& wanted;
        std::vector<const QString*> needs;
    };
    // Steps run from master to details, so each plate list is searched after the transporter was
    // located. Example: pDenTransp empty and pNrAuto given. Step 0 is not given, and step 1 needs
    // pDenTransp, so both boxes end empty.
    const Step steps[] = {
        {cxDBMemoDenTransp, dsTransportatori, "tr_den", pDenTransp, {}},
        {cxDBMemoNrAuto, dsNrAutoTransp, "nr_auto", pNrAuto, {&pDenTransp}},
        {cxDBMemoNrRem1, dsNrRemorca1Transp, "nr_remorca", pNrRemorca1, {&pDenTransp, &pNrAuto}},
        {cxDBMemoNrRem2, dsNrRemorca2Transp, "nr_remorca", pNrRemorca2, {&pDenTransp, &pNrAuto, &pNrRemorca1}},
    };
    for (int i = 0; i < 4; ++i) {
        const Step& s = steps[i];
        bool given = !s.wanted.isEmpty();
        for (const QString* n : s.needs)
            given = given && !n->isEmpty();
        // locate runs only when every input is given. A failed search empties the box, so no box
        // shows a text that is not a row of its list.
        const bool found = given && s.list->locate({s.field}, {s.wanted});
        s.box->setText(found ? s.wanted : QString());
        // Found or emptied, each box is Kept: what the preselection shows is the caller's value,
        // not a choice.
        boxes_[i] = Box::Kept;
    }
}

void TfTransportatori::transporterMoved()
{
    // Another transporter: both trailer lists stand on its first plate, and
    // one trailer would fill both boxes. The second trailer is left empty.
    if (preselecting_)
        return;
    cxDBMemoNrRem2->clear();
    boxes_[3] = Box::Cleared;
}

void TfTransportatori::ButtonOKClick()
{
    // The p-fields take the four box texts whatever the box states; chosen tells the caller which
    // of them to use.
    pDenTransp = cxDBMemoDenTransp->text();
    pNrAuto = cxDBMemoNrAuto->text();
    pNrRemorca1 = cxDBMemoNrRem1->text();
    pNrRemorca2 = cxDBMemoNrRem2->text();
    const vx::ui::DataGrid* grids[] = {cxGrid1, cxGrid2, cxGrid3, cxGrid4};
    bool c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = boxes_[i] == Box::Cleared || (boxes_[i] == Box::Follows && vx::ui::hasChoice(*grids[i]));
    // The name in the box is the name of the row whose code and country go with it.
    c[0] = c[0] && !pDenTransp.isEmpty() && pDenTransp == dsTransportatoritr_den->asString();
    chosen = {c[0], c[1], c[2], c[3]};
    accept();
}

void TfTransportatori::Button2Click()
{
    cxDBMemoNrRem1->clear();
    // Cleared is reported as chosen empty by ButtonOKClick; a later move of, or click in, the
    // first trailer list makes the box Follows again.
    boxes_[2] = Box::Cleared;
}

void TfTransportatori::Button3Click()
{
    cxDBMemoNrRem2->clear();
    // Same as for the first trailer; transporterMoved also sets this state when another
    // transporter becomes current.
    boxes_[3] = Box::Cleared;
}
