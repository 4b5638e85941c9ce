// The declaration editor ("Informatii e-Transport"): its controls, where they
// sit and the handlers bound to them.
#include "forms/fetransp.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/navigator.h"
#include "platform/ui/plainmemo.h"

using vx::data::Dataset;
using vx::forms::OperationRoute;
using vx::forms::bold;
using vx::forms::column;
using vx::forms::formGrid;
using vx::forms::label;
using vx::forms::lines;
using vx::forms::make;
using vx::ui::DbEdit;
using vx::ui::DbLookupCombo;
using vx::ui::DbMemo;

// Builds one group box holding a top bar and a four-column grid. It also fills start_ and final_
// through routeColumn and connects the kind lists, the operation type lookup and the post-accident
// box to their handlers. Almost every editor binds to dsAnafETransp.
QWidget* TfeTransp::buildDeclarationEditor()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet3");
    auto* tabLay = new QVBoxLayout(tab);
    tabLay->setContentsMargins(2, 2, 2, 2);
    GroupBox1 = make<QGroupBox>(tab, "GroupBox1");
    tabLay->addWidget(GroupBox1);
    auto* outer = new QVBoxLayout(GroupBox1);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(4);
    QWidget* g = GroupBox1;
    Dataset* ds = dsAnafETransp;

    enum class Editor { Editable, ReadOnly };
    // Creates a DbEdit bound to a dsAnafETransp field. ReadOnly is used for the values that come
    // back from ANAF, which the user only reads.
    auto edit = [&](QWidget* parent, const char* name, const char* fieldName, Editor kind = Editor::Editable) {
        auto* e = make<DbEdit>(parent, name);
        e->bind(ds, fieldName);
        if (kind == Editor::ReadOnly)
            e->setReadOnly(true);
        return e;
    };
    // The memos of the declaration: multi-line editors, as high as `rows` lines.
    auto memo = [&](QWidget* parent, const char* name, const char* fieldName, int rows = 1) {
        auto* m = lines(make<DbMemo>(parent, name), rows);
        m->bind(ds, fieldName);
        return m;
    };
    // Creates a combo that stores the list's key column in the bound field and shows another of
    // its columns. For example, cxDBLookupComboBoxTipOp writes cod_op into cod_tip_op_transp and
    // shows den_op. When dmCon is null the list is a null dataset.
    auto lookup = [&](QWidget* parent, const char* name, const char* fieldName, Dataset* list, const char* key,
                      const char* shown) {
        auto* c = make<DbLookupCombo>(parent, name);
        c->bind(ds, fieldName);
        c->setList(list, key, shown);
        c->setMinimumWidth(120);
        return c;
    };

    // ---- top bar: navigator, declaration number and UIT, help links ----
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    cxDBNavigator1 = make<vx::ui::Navigator>(g, "cxDBNavigator1");
    cxDBNavigator1->setDataset(ds);
    // The navigator shows every button, including insert. dsAnafETranspBeforeInsert refuses an
    // insert while the document has no partner country, so the button can raise an error.
    cxDBNavigator1->setVisibleButtons(vx::ui::Navigator::AllButtons);
    {
        QLabel* info = cxDBNavigator1->infoPanel();
        QFont f = info->font();
        f.setBold(true);
        info->setFont(f);
        QPalette p = info->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        info->setPalette(p);
    }
    vx::forms::steadyInfoPanel(cxDBNavigator1, 999);  // the declarations of one document
    Button4 = vx::forms::button(g, "Button4", "Vezi actiuni", [this] { Button4Click(); });
    // The scv edit is editable, so a changed number is checked by dsAnafETranspBeforePost against
    // the numbers that already have logged actions.
    cxDBTextEditscv = edit(g, "cxDBTextEditscv", "scv");
    cxDBTextEditscv->setAlignment(Qt::AlignCenter);
    {
        QFont f = cxDBTextEditscv->font();
        f.setBold(true);
        cxDBTextEditscv->setFont(f);
    }
    cxDBTextEditscv->setFixedWidth(48);
    // A non-null uit is what dsAnafETranspAfterScroll passes to declarationEditState and what
    // makes dsAnafETranspAfterPost show the declared-transport notice.
    cxDBMemo4 = memo(g, "cxDBMemo4", "uit");
    // The minimum width fits the 16-character sample string plus 12 pixels.
    cxDBMemo4->setMinimumWidth(cxDBMemo4->fontMetrics().horizontalAdvance("4P8K2N6Q1R9T3W7X") + 12);
    ButtonSendMail = vx::forms::button(g, "ButtonSendMail", "E-mail (UIT)", [this] { ButtonSendMailClick(); });
    Label28 = vx::forms::linkLabel(g, "Label28", "Intrebari si raspunsuri RO e-Transport (ANAF)",
                                  [this] { Label28Click(); });
    Label31 = bold(vx::forms::linkLabel(g, "Label31", "Help", [this] { Label31Click(); }));
    top->addWidget(cxDBNavigator1);
    top->addWidget(Button4);
    top->addWidget(label(g, "LabelScv", "Scv"));
    top->addWidget(cxDBTextEditscv);
    top->addWidget(label(g, "LabelUit", "UIT"));
    top->addWidget(cxDBMemo4, 1);
    top->addWidget(ButtonSendMail);
    top->addSpacing(6);
    top->addWidget(Label28);
    top->addWidget(Label31);
    outer->addLayout(top);

    // Four columns: operation and transport data with ANAF's answers; the
    // route start and end with the confirmation under them; the ANAF actions
    // with the last action and the vehicle change.
    auto* cols = new QGridLayout;
    cols->setHorizontalSpacing(4);
    cols->setVerticalSpacing(4);
    // Stretch 1 gives the four-column grid all the height the top bar leaves in the group.
    outer->addLayout(cols, 1);

    // ---- column 1 ----
    auto* c1 = column();
    {
        auto* grid = formGrid();
        grid->setContentsMargins(0, 0, 0, 0);
        // When cod_tip_op_transp is empty, dsAnafETranspAfterScroll hides every route editor;
        // otherwise the operation type rule decides which ones are shown.
        cxDBLookupComboBoxTipOp = lookup(g, "cxDBLookupComboBoxTipOp", "cod_tip_op_transp", dseTranspTipOp, "cod_op",
                                         "den_op");
        vx::forms::addRow(grid, 0, label(g, "LabelTipOp", "Tip Operatiune *"), cxDBLookupComboBoxTipOp);
        // Outside the transport group: no edit state disables it.
        cxDBCheckBoxDeclPostAvarie = make<vx::ui::DbCheckBox>(g, "cxDBCheckBoxDeclPostAvarie", "PostAvarieANAF");
        cxDBCheckBoxDeclPostAvarie->bind(ds, "da_nu_post_avarie_anaf");
        // Placed in row 1 and column 1 of the same grid, so the box sits under the operation type
        // combo.
        grid->addWidget(cxDBCheckBoxDeclPostAvarie, 1, 1);
        c1->addLayout(grid);
    }
    // applyEditState enables or disables this whole group as one control. Its date, carrier and
    // vehicle editors, and the Transportatori button, therefore follow the editing state together.
    GroupBoxDateTransport = make<QGroupBox>(g, "GroupBoxDateTransport");
    {
        QWidget* p = GroupBoxDateTransport;
        auto* grid = formGrid(p);
        cxDBDateEditDateIncepTransp = make<vx::ui::DbDateEdit>(p, "cxDBDateEditDateIncepTransp");
        cxDBDateEditDateIncepTransp->bind(ds, "data_incep_transp");
        cxDBMemoTrDen = memo(p, "cxDBMemoTrDen", "tr_den", 2);
        cxDBMemoTrCod = memo(p, "cxDBMemoTrCod", "tr_cod");
        cxDBMemoTrCod->setToolTip("CNP, NIF, CUI sau caracterele \"PF\" in cazul persoanelor fizice romane");
        cxDBLookupComboBoxTara = lookup(p, "cxDBLookupComboBoxTara", "tr_cod_tara", dmCon ? dmCon->dsouIsoTara : nullptr,
                                        "cod_tara", "tara");
        cxDBLookupComboBoxTara->setMinimumWidth(90);
        Button3 = vx::forms::button(p, "Button3", "Transportatori", [this] { Button3Click(); });
        cxDBMemoNrVehicul = memo(p, "cxDBMemoNrVehicul", "nr_auto");
        cxDBMemoNrRem1 = memo(p, "cxDBMemoNrRem1", "nr_remorca_1");
        cxDBMemoNrRem2 = memo(p, "cxDBMemoNrRem2", "nr_remorca_2");
        vx::forms::addRow(grid, 0, label(p, "LabelDataIncep", "Data incep. transport *"), cxDBDateEditDateIncepTransp);
        vx::forms::addRow(grid, 1, label(p, "LabelTrDen", "Denumire transportator *"), cxDBMemoTrDen, 2);
        vx::forms::addRow(grid, 2, label(p, "LabelTrCod", "Cod transportator"), cxDBMemoTrCod, 2);
        vx::forms::addRow(grid, 3, label(p, "LabelTrTara", "Tara transportator *"), cxDBLookupComboBoxTara, 2);
        vx::forms::addRow(grid, 4, label(p, "LabelNrVehicul", "Numar vehicul *"), cxDBMemoNrVehicul, 2);
        vx::forms::addRow(grid, 5, label(p, "LabelNrRem1", "Nr. remorca 1"), cxDBMemoNrRem1, 2);
        vx::forms::addRow(grid, 6, label(p, "LabelNrRem2", "Nr. remorca 2"), cxDBMemoNrRem2, 2);
        grid->addWidget(Button3, 7, 1, 1, 2, Qt::AlignRight);
    }
    c1->addWidget(GroupBoxDateTransport);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(label(g, "LabelRaspuns", "Raspuns ANAF:"));
        h->addStretch(1);
        ButtonClear = vx::forms::button(g, "ButtonClear", "Clear", [this] { ButtonClearClick(); });
        h->addWidget(ButtonClear);
        c1->addLayout(h);
        // Memo1 is bound to no field, so the ANAF answer it holds does not change when the row
        // moves.
        Memo1 = make<vx::ui::PlainMemo>(g, "Memo1");
        Memo1->setMinimumHeight(48);
        c1->addWidget(Memo1, 1);
    }
    // Column 1 spans both grid rows, so it runs beside the route row and beside the confirmation
    // under it.
    cols->addLayout(c1, 0, 0, 2, 1);

    // ---- columns 2 and 3: route start and end, one builder for both ----
    // The names and captions of one end's controls; each address editor with
    // the column it edits. The lookups edit the columns the RouteEnd names.
    struct AddressEditor {
        const char* name;
        const char* column;
    };
    // These are the object names and captions for one end of the route. pick is the member
    // function the "..." button calls: Button1Click for the start and Button2Click for the end.
    struct RouteNames {
        const char* kinds;
        const char* kindsCaption;
        const char* ptfLabel;
        const char* ptf;
        const char* customsLabel;
        const char* customs;
        const char* group;
        const char* groupTitle;
        AddressEditor localit, judet, strada, alte;
        const char* picker;
        void (TfeTransp::*pick)();
    };
    // What the builder made besides the RouteEnd's own controls.
    struct RouteColumn {
        QVBoxLayout* layout;
        DbMemo* localit;
        DbMemo* judet;
        DbMemo* strada;
        DbMemo* alte;
        QPushButton* picker;
    };
    // Creates one end's kind list, border point and customs office lookups, and address group, and
    // stores them in the RouteEnd. The lookups read end.ptfColumn and end.customsColumn, so those
    // must be set before the call, as the start_ and final_ assignments do.
    auto routeColumn = [&](RouteEnd& end, const RouteNames& n) {
        RouteColumn made{};
        auto* c = made.layout = column();
        c->addWidget(label(g, (std::string("Label") + n.kinds).c_str(), n.kindsCaption));
        end.kinds = make<QComboBox>(g, n.kinds);
        // Typing is allowed, but NoInsert keeps typed text from ever becoming a new item. The
        // textEdited connection below runs the kind rule on what the user types.
        end.kinds->setEditable(true);
        end.kinds->setInsertPolicy(QComboBox::NoInsert);
        c->addWidget(end.kinds);
        end.ptfLabel = label(g, n.ptfLabel, "Punct de frontiera");
        // The bound column depends on the end: cod_ptf and cod_birou_vamal for the start,
        // cod_ptf_final and cod_birou_vamal_final for the end.
        end.ptf = lookup(g, n.ptf, end.ptfColumn, dmCon ? dmCon->dsouPtf : nullptr, "cod_ptf", "cod_den_ptf");
        end.customsLabel = label(g, n.customsLabel, "Birou vamal");
        end.customs = lookup(g, n.customs, end.customsColumn, dmCon ? dmCon->dsouBirouVamal : nullptr,
                             "cod_birou_vamal", "cod_den_birou_vamal");
        c->addWidget(end.ptfLabel);
        c->addWidget(end.ptf);
        c->addWidget(end.customsLabel);
        c->addWidget(end.customs);
        // applyEditState disables this address group as one control, through GroupBoxLocIncarcare
        // or GroupBoxLocDescarcare.
        end.address = make<QGroupBox>(g, n.group);
        end.address->setTitle(n.groupTitle);
        {
            QWidget* p = end.address;
            auto* ag = formGrid(p);
            ag->setHorizontalSpacing(3);
            // Label names are derived from editor names, so cxDBMemoLiLocalit gets the label
            // LabelcxDBMemoLiLocalit.
            auto labelOf = [p](const AddressEditor& e, const char* caption) {
                return label(p, (std::string("Label") + e.name).c_str(), caption);
            };
            made.localit = memo(p, n.localit.name, n.localit.column);
            // The locality box holds a long name whole, beside its picker.
            made.localit->setMinimumWidth(made.localit->fontMetrics().horizontalAdvance("Bucuresti Sector 3") +
                                          2 * int(made.localit->document()->documentMargin()) +
                                          2 * made.localit->frameWidth() + 2);
            // pick is captured by value, so the button calls the member function named in the
            // RouteNames passed in, even though that struct is a temporary.
            made.picker = vx::forms::button(p, n.picker, "...", [this, pick = n.pick] { (this->*pick)(); });
            made.picker->setFixedWidth(made.picker->fontMetrics().horizontalAdvance("...") + 18);
            vx::forms::addRow(ag, 0, labelOf(n.localit, "Localitate *"), made.localit);
            // The picker goes in column 2 of row 0, next to the locality box. Rows 1 to 3 pass 2
            // to addRow, like the wider rows elsewhere.
            ag->addWidget(made.picker, 0, 2);
            vx::forms::addRow(ag, 1, labelOf(n.judet, "Judet *"), made.judet = memo(p, n.judet.name, n.judet.column),
                              2);
            vx::forms::addRow(ag, 2, labelOf(n.strada, "Strada *"),
                              made.strada = memo(p, n.strada.name, n.strada.column, 2), 2);
            // Beside its two-line box the caption takes two lines, leaving
            // the locality box the room for its name.
            QLabel* alteLabel = labelOf(n.alte, "Alte informatii");
            alteLabel->setWordWrap(true);
            vx::forms::addRow(ag, 3, alteLabel, made.alte = memo(p, n.alte.name, n.alte.column, 2), 2);
        }
        c->addWidget(end.address);
        return made;
    };

    // Columns and rules for the start of the route. These must be set before routeColumn runs,
    // because its lookups bind to ptfColumn and customsColumn.
    start_ = {.addressColumn = "li_localit",
              .ptfColumn = "cod_ptf",
              .customsColumn = "cod_birou_vamal",
              .allowed = &OperationRoute::start,
              .emptiesTextOnRebuild = true,
              .decidesLocIncDesc = false};
    const RouteColumn startColumn = routeColumn(start_, {.kinds = "ComboBoxSelectLocStart",
                                                         .kindsCaption = "Selectati loc start traseu rutier",
                                                         .ptfLabel = "LabelCodPtf",
                                                         .ptf = "cxDBLookupComboBoxCodPtf",
                                                         .customsLabel = "LabelCodBirouVamal",
                                                         .customs = "cxDBLookupComboBoxCodBirouVamal",
                                                         .group = "GroupBoxLocIncarcare",
                                                         .groupTitle = "Loc incarcare",
                                                         .localit = {"cxDBMemoLiLocalit", "li_localit"},
                                                         .judet = {"cxDBMemoLiJudet", "li_judet"},
                                                         .strada = {"cxDBMemoLiStrada", "li_strada"},
                                                         .alte = {"cxDBMemoLiAlte", "li_alte"},
                                                         .picker = "Button1",
                                                         .pick = &TfeTransp::Button1Click});
    // The widgets are copied into the named members that applyEditState lists, such as
    // ComboBoxSelectLocStart, cxDBLookupComboBoxCodPtf and GroupBoxLocIncarcare. They are
    // therefore set before any edit state is applied.
    ComboBoxSelectLocStart = start_.kinds;
    LabelCodPtf = start_.ptfLabel;
    cxDBLookupComboBoxCodPtf = start_.ptf;
    LabelCodBirouVamal = start_.customsLabel;
    cxDBLookupComboBoxCodBirouVamal = start_.customs;
    GroupBoxLocIncarcare = start_.address;
    cxDBMemoLiLocalit = startColumn.localit;
    cxDBMemoLiJudet = startColumn.judet;
    cxDBMemoLiStrada = startColumn.strada;
    cxDBMemoLiAlte = startColumn.alte;
    Button1 = startColumn.picker;
    // This button exists only under the start column, and showNoDeclaration hides it.
    ButtonLocIncDesc =
        vx::forms::button(g, "ButtonLocIncDesc", "Locatii adresa", [this] { ButtonLocIncDescClick(); });
    startColumn.layout->addWidget(ButtonLocIncDesc, 0, Qt::AlignLeft);
    startColumn.layout->addStretch(1);
    cols->addLayout(startColumn.layout, 0, 1);

    // The end of the route uses the ld_ address columns and the final border point and customs
    // office columns.
    final_ = {.addressColumn = "ld_localit",
              .ptfColumn = "cod_ptf_final",
              .customsColumn = "cod_birou_vamal_final",
              .allowed = &OperationRoute::end,
              .emptiesTextOnRebuild = false,
              .decidesLocIncDesc = true};
    const RouteColumn finalColumn = routeColumn(final_, {.kinds = "ComboBoxSelectLocFinal",
                                                         .kindsCaption = "Selectati loc final traseu rutier",
                                                         .ptfLabel = "LabelCodPtfFinal",
                                                         .ptf = "cxDBLookupComboBoxCodPtfFinal",
                                                         .customsLabel = "LabelCodBirouVamalFinal",
                                                         .customs = "cxDBLookupComboBoxCodBirouVamalFinal",
                                                         .group = "GroupBoxLocDescarcare",
                                                         .groupTitle = "Loc descarcare",
                                                         .localit = {"cxDBMemoLdLocalit", "ld_localit"},
                                                         .judet = {"cxDBMemoLdJudet", "ld_judet"},
                                                         .strada = {"cxDBMemoLdStrada", "ld_strada"},
                                                         .alte = {"cxDBMemoLdAlte", "ld_alte"},
                                                         .picker = "Button2",
                                                         .pick = &TfeTransp::Button2Click});
    ComboBoxSelectLocFinal = final_.kinds;
    LabelCodPtfFinal = final_.ptfLabel;
    cxDBLookupComboBoxCodPtfFinal = final_.ptf;
    LabelCodBirouVamalFinal = final_.customsLabel;
    cxDBLookupComboBoxCodBirouVamalFinal = final_.customs;
    GroupBoxLocDescarcare = final_.address;
    cxDBMemoLdLocalit = finalColumn.localit;
    cxDBMemoLdJudet = finalColumn.judet;
    cxDBMemoLdStrada = finalColumn.strada;
    cxDBMemoLdAlte = finalColumn.alte;
    Button2 = finalColumn.picker;
    // The stretch pushes the end column's controls to the top of its cell.
    finalColumn.layout->addStretch(1);
    cols->addLayout(finalColumn.layout, 0, 2);

    // Under the route: the confirmation.
    GroupBoxTipConfirmare = make<QGroupBox>(g, "GroupBoxTipConfirmare");
    // Of this group's controls, applyEditState enables the type lookup, the send button and the
    // notes edit by confirmation state, not by editing state.
    GroupBoxTipConfirmare->setTitle("Confirmare");
    {
        QWidget* p = GroupBoxTipConfirmare;
        auto* grid = formGrid(p);
        cxDBLookupComboBoxTipConf = lookup(p, "cxDBLookupComboBoxTipConf", "tip_confirmare",
                                           dmCon ? dmCon->dsouTipConfirmare : nullptr, "cod_tip_confirm",
                                           "cod_den_tip_confirm");
        cxDBLookupComboBoxTipConf->setMinimumWidth(100);
        ButtonTrimiteConfirmare = vx::forms::button(p, "ButtonTrimiteConfirmare", "Trimite confirmare",
                                                    [this] { ButtonTrimiteConfirmareClick(); });
        // The null test on data_incarcare_confirmare feeds declarationEditState on every move, so
        // the value is shown here but never typed.
        cxDBDateEdit2 = edit(p, "cxDBDateEdit2", "data_incarcare_confirmare", Editor::ReadOnly);
        cxDBTextEdit1 = edit(p, "cxDBTextEdit1", "obs_confirmare");
        vx::forms::addRow(grid, 0, label(p, "LabelTipConf", "Tip confirmare"), cxDBLookupComboBoxTipConf);
        grid->addWidget(ButtonTrimiteConfirmare, 0, 2);
        vx::forms::addRow(grid, 1, label(p, "LabelDataIncarcareConf", "Data incarcare confirmare"), cxDBDateEdit2);
        vx::forms::addRow(grid, 2, label(p, "LabelObsConf", "Observatii"), cxDBTextEdit1, 2);
    }
    // The group spans columns 1 and 2 in row 1. Row stretch 1 gives that row the spare height, so
    // the route row above keeps its natural height.
    cols->addWidget(GroupBoxTipConfirmare, 1, 1, 1, 2, Qt::AlignTop);
    cols->setRowStretch(1, 1);

    // The kind rules answer the user's own changes only: picking an item or typing.
    for (RouteEnd* end : {&start_, &final_}) {
        // textActivated and textEdited fire only for user actions. The ruleDepth_ test also drops
        // them whenever ruleDepth_ is above zero.
        auto handler = [this, end] {
            if (ruleDepth_ == 0)
                vx::guard([this, end] {
                    // The captured end pointer decides which handler runs: the start list's or the
                    // end list's.
                    if (end == &start_)
                        ComboBoxSelectLocStartChange();
                    else
                        ComboBoxSelectLocFinalChange();
                });
        };
        connect(end->kinds, &QComboBox::textActivated, this, handler);
        connect(end->kinds->lineEdit(), &QLineEdit::textEdited, this, handler);
    }
    connect(cxDBLookupComboBoxTipOp, &DbLookupCombo::shownTextChanged, this,
            [this] { vx::guard([this] { cxDBLookupComboBoxTipOpPropertiesChange(); }); });
    // The handler puts the dataset in edit mode if it is not already, then writes "D" when the box
    // is checked and an empty string when it is not.
    connect(cxDBCheckBoxDeclPostAvarie, &vx::ui::DbCheckBox::userChanged, this,
            [this] { vx::guard([this] { cxDBCheckBoxDeclPostAvarieClick(); }); });

    // ---- column 4: ANAF actions, last action, vehicle change ----
    auto* c4 = column();
    {
        // ButtonTrimiteXml and ButtonStergere follow the editing state, and ButtonModifVehicul
        // follows the confirmation state. ButtonPreluareStare is in neither list, so it stays
        // enabled.
        auto* actions = new QGridLayout;
        actions->setSpacing(4);
        ButtonTrimiteXml =
            vx::forms::button(g, "ButtonTrimiteXml", "Notificare/Corectie", [this] { ButtonTrimiteXmlClick(); });
        ButtonStergere =
            vx::forms::button(g, "ButtonStergere", "Stergere notificare", [this] { ButtonStergereClick(); });
        ButtonPreluareStare =
            vx::forms::button(g, "ButtonPreluareStare", "Preluare stare", [this] { ButtonPreluareStareClick(); });
        ButtonModifVehicul =
            vx::forms::button(g, "ButtonModifVehicul", "Modificare vehicul", [this] { ButtonModifVehiculClick(); });
        actions->addWidget(ButtonTrimiteXml, 0, 0);
        actions->addWidget(ButtonStergere, 0, 1);
        actions->addWidget(ButtonPreluareStare, 1, 0);
        actions->addWidget(ButtonModifVehicul, 1, 1);
        c4->addLayout(actions);

        // Captions above their values, three to a row.
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 4, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(1);
        for (int c = 0; c < 3; ++c)
            grid->setColumnStretch(c, 1);
        // Each item takes two grid rows, caption over value. For example, cell(2, 0, ..., 3) puts
        // the caption in grid row 4 and the memo in row 5, across all three columns. Every caption
        // row after the first gets a minimum height of the font height plus 6, which spaces the
        // groups apart.
        auto cell = [&](int row, int col, const char* labelName, const char* caption, QWidget* w, int span = 1) {
            grid->addWidget(label(g, labelName, caption), row * 2, col, 1, span);
            grid->addWidget(w, row * 2 + 1, col, 1, span);
            if (row > 0)
                grid->setRowMinimumHeight(row * 2, w->fontMetrics().height() + 6);
        };
        // The width is taken from the form's font for a sample date and time, plus 16 pixels, and
        // is applied to the four date editors below.
        const int dateWidth = fontMetrics().horizontalAdvance("00.00.0000 00:00") + 16;
        cxDBTextEditActiune = edit(g, "cxDBTextEditActiune", "actiune", Editor::ReadOnly);
        cxDBTextEditIndexIncarcare = edit(g, "cxDBTextEditIndexIncarcare", "index_incarcare", Editor::ReadOnly);
        cxDBDateEditDataIncarcare = edit(g, "cxDBDateEditDataIncarcare", "data_incarcare", Editor::ReadOnly);
        cxDBTextEditStare = edit(g, "cxDBTextEditStare", "stare", Editor::ReadOnly);
        cxDBDateEditDataStare = edit(g, "cxDBDateEditDataStare", "data_stare", Editor::ReadOnly);
        cxDBMemoErrIncarcare = memo(g, "cxDBMemoErrIncarcare", "err_incarcare", 4);
        // The memo helper has no read-only option, so read-only is set here after the memo is
        // made.
        cxDBMemoErrIncarcare->setReadOnly(true);
        cxDBMemoErrStare = memo(g, "cxDBMemoErrStare", "err_stare", 2);
        cxDBMemoErrStare->setReadOnly(true);
        cxDBTextEditNrAutoModif = edit(g, "cxDBTextEditNrAutoModif", "nr_auto_modif_vehicul", Editor::ReadOnly);
        cxDBTextEditNrRem1Modif = edit(g, "cxDBTextEditNrRem1Modif", "nr_remorca_1_modif_vehicul", Editor::ReadOnly);
        cxDBTextEditNrRem2Modif = edit(g, "cxDBTextEditNrRem2Modif", "nr_remorca_2_modif_vehicul", Editor::ReadOnly);
        cxDBDateEditDataModifVehicul = edit(g, "cxDBDateEditDataModifVehicul", "data_modif_vehicul", Editor::ReadOnly);
        cxDBTextEditObsModifVehicul = edit(g, "cxDBTextEditObsModifVehicul", "obs_modif_vehicul", Editor::ReadOnly);
        // Each pointer is cast to QWidget* so that the braced list has a single element type.
        for (QWidget* w : {static_cast<QWidget*>(cxDBDateEditDataIncarcare), static_cast<QWidget*>(cxDBDateEditDataStare),
                           static_cast<QWidget*>(cxDBDateEditDataModifVehicul), static_cast<QWidget*>(cxDBDateEdit2)})
            w->setMinimumWidth(dateWidth);
        cell(0, 0, "LabelActiune", "Ultima Actiune", cxDBTextEditActiune);
        cell(0, 1, "LabelIndexIncarcare", "Index Incarcare", cxDBTextEditIndexIncarcare);
        cell(0, 2, "LabelDataIncarcare", "Data Incarcare", cxDBDateEditDataIncarcare);
        cell(1, 0, "LabelStare", "Stare", cxDBTextEditStare);
        cell(1, 1, "LabelDataStare", "Data Stare", cxDBDateEditDataStare);
        cell(2, 0, "LabelErrIncarcare", "Ultima Eroare", cxDBMemoErrIncarcare, 3);
        cell(3, 0, "LabelErrStare", "Err Stare", cxDBMemoErrStare, 3);
        cell(4, 0, "LabelNrAutoModif", "Nr.auto modif", cxDBTextEditNrAutoModif);
        cell(4, 1, "LabelNrRem1Modif", "Nr.remorca1", cxDBTextEditNrRem1Modif);
        cell(4, 2, "LabelNrRem2Modif", "Nr.remorca2", cxDBTextEditNrRem2Modif);
        cell(5, 0, "LabelDataModifVehicul", "Data modif. vehicul", cxDBDateEditDataModifVehicul);
        cell(5, 1, "LabelObsModifVehicul", "Obs modif. vehicul", cxDBTextEditObsModifVehicul, 2);
        c4->addLayout(grid);
    }
    c4->addStretch(1);
    cols->addLayout(c4, 0, 3, 2, 1);

    // Spare width is shared 31:22:22:25 between the operation column, the two route columns and
    // the actions column.
    cols->setColumnStretch(0, 31);
    cols->setColumnStretch(1, 22);
    cols->setColumnStretch(2, 22);
    cols->setColumnStretch(3, 25);

    return tab;
}
