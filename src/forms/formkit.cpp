/*
 * Implements the shared building helpers. Components take the given name as objectName, and click
 * handlers run through vx::ui::guarded, so an exception ends in the error dialog. SQL texts are
 * read from the :/forms/sql resources. List grids get the common style and a record-count panel of
 * fixed size. declareDeclarationColumns declares one fixed column list for every window that
 * builds a declaration dataset with it.
 */
#include "forms/formkit.h"

#include <QFile>
#include <QMouseEvent>

#include "app/dmcon.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/navigator.h"

namespace vx::forms {
namespace {

// A label that runs its clicked callback when the left button is released, the only click event it
// handles.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLabel::mouseReleaseEvent(e);
        // The release must fall inside the label's own rect, so pressing and then dragging off the
        // label cancels the click; an empty clicked does nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            vx::ui::guarded(this, clicked)();
    }
};

}  // namespace

// Reads the whole resource as UTF-8. A wrong name raises vx::Error instead of returning an empty
// text. Example: "transportatori" reads :/forms/sql/transportatori.sql.
QString sqlText(const QString& name)
{
    QFile f(QStringLiteral(":/forms/sql/%1.sql").arg(name));
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("SQL text '%1' not found").arg(name));
    return QString::fromUtf8(f.readAll());
}

// Returns the reference addField gives; callers such as the transporter picker keep its address as
// a Field pointer.
vx::data::Field& field(vx::data::Dataset* ds, const char* name, vx::data::FieldType type,
                       const vx::data::FieldOptions& options)
{
    return ds->addField(QString::fromLatin1(name), type, options);
}

// The editor's value is converted to a QDate; an empty editor yields an invalid date, which stops
// the search with the user-facing message.
QDate searchStartDate(const vx::ui::NullableDateEdit* editor)
{
    const QDate from = editor->value().toDate();
    if (!from.isValid())
        throw vx::Error("Completati data de inceput a cautarii.");
    return from;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// onClick is moved into the label and runs guarded from mouseReleaseEvent, not from a signal.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& caption, std::function<void()> onClick)
{
    auto* l = new ClickLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor("#1a4fa0"));
    l->setPalette(p);
    l->clicked = std::move(onClick);
    return l;
}

void onClick(QPushButton* b, std::function<void()> handler)
{
    // The button is the connection's context object, so the connection ends when the button is
    // destroyed.
    QObject::connect(b, &QPushButton::clicked, b, vx::ui::guarded(b, std::move(handler)));
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, std::function<void()> handler)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a QDialog an auto-default button becomes the default once focused and is pressed by
    // Enter; switching it off keeps Enter from triggering any of these buttons.
    b->setAutoDefault(false);
    // Without a handler the button is only built; onClick can bind one later.
    if (handler)
        onClick(b, std::move(handler));
    return b;
}

// Every grid gets the filter row and the navigator; BrowseOnly also makes it read-only and keeps
// only the move and refresh buttons.
void setupListGrid(vx::ui::DataGrid* grid, vx::data::Dataset* ds, ListRows rows)
{
    grid->setDataset(ds);
    grid->setFilterRowVisible(true);
    grid->setNavigatorVisible(true);
    if (rows == ListRows::BrowseOnly) {
        grid->setReadOnly(true);
        grid->navigator()->setVisibleButtons(vx::ui::Navigator::MoveButtons | vx::ui::Navigator::Refresh);
    }
    vx::ui::applyGridStyle(grid, QString::fromLatin1(TdmCon::GridTableViewStyleSheetDevExpress));
    steadyInfoPanel(grid->navigator());
}

void steadyInfoPanel(vx::ui::Navigator* nav, int maxCount)
{
    // A label of fixed size asks for no new layout when its text changes; the
    // record count changes at every search and every move of a detail.
    QLabel* info = nav->infoPanel();
    const QMargins m = info->contentsMargins();
    // The width is that of the count text for position maxCount - 1 of maxCount, plus the label's
    // left and right margins and 4 pixels; with the default 999999 it is measured on the text for
    // 999998 of 999999.
    info->setFixedSize(info->fontMetrics().horizontalAdvance(vx::ui::Navigator::countText(maxCount - 1, maxCount)) + m.left() +
                           m.right() + 4,
                       info->sizeHint().height());
}

void addRow(QGridLayout* lay, int row, QLabel* caption, QWidget* editor, int editorSpan)
{
    lay->addWidget(caption, row, 0);
    lay->addWidget(editor, row, 1, 1, editorSpan);
}

QGridLayout* formGrid(QWidget* parent)
{
    auto* g = new QGridLayout(parent);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);
    // Only column 1 stretches, so captions keep their width and editors take the extra room.
    g->setColumnStretch(1, 1);
    return g;
}

QVBoxLayout* column(int spacing)
{
    auto* v = new QVBoxLayout;
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(spacing);
    return v;
}

QLabel* bold(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* heading(QLabel* l, int pointsLarger)
{
    QFont f = l->font();
    f.setBold(true);
    // pointsLarger is added to the label's current point size, e.g. 9 + 2 gives an 11-point title.
    f.setPointSize(f.pointSize() + pointsLarger);
    l->setFont(f);
    return l;
}

void declareDeclarationColumns(vx::data::Dataset* ds)
{
    using vx::data::FieldType;
    // data_doc, tip_doc, nr_doc and scv are the only required columns; string sizes such as 7, 15
    // and 200 bound the text each column accepts.
    field(ds, "data_doc", FieldType::Date, {.required = true});
    field(ds, "tip_doc", FieldType::String, {.size = 7, .required = true});
    field(ds, "nr_doc", FieldType::String, {.size = 15, .required = true});
    field(ds, "scv", FieldType::Integer, {.required = true});
    field(ds, "cod_tip_op_transp", FieldType::String, {.size = 2});
    // Plate, location and code-text columns are Memo, with no size set here.
    for (const char* f : {"nr_auto", "nr_remorca_1", "nr_remorca_2"})
        field(ds, f, FieldType::Memo);
    field(ds, "tr_cod_tara", FieldType::String, {.size = 2});
    field(ds, "tr_cod", FieldType::Memo);
    field(ds, "tr_den", FieldType::Memo);
    field(ds, "data_incep_transp", FieldType::Date);
    field(ds, "cod_ptf", FieldType::String, {.size = 2});
    field(ds, "cod_birou_vamal", FieldType::Memo);
    for (const char* f : {"li_judet", "li_localit", "li_strada", "li_alte", "ld_judet", "ld_localit", "ld_strada",
                          "ld_alte"})
        field(ds, f, FieldType::Memo);
    field(ds, "tip_confirmare", FieldType::String, {.size = 2});
    field(ds, "obs_confirmare", FieldType::String, {.size = 200});
    field(ds, "cod_ptf_final", FieldType::String, {.size = 2});
    field(ds, "cod_birou_vamal_final", FieldType::Memo);
    field(ds, "decl_post_avarie", FieldType::String, {.size = 1});
}

}  // namespace vx::forms
