/*
 * Keeps two built-in colour sets in a static list, turns them into Qt style sheets and applies
 * them to a grid's view, its footer strip and its filter row. Lookup by name ignores case.
 * applyGridStyle can take the column titles' colours from a second style while rows, footer and
 * filter keep the first. The application font is set on its own, on the QApplication.
 */
#include "platform/ui/gridstyle.h"

#include <vector>

#include <QApplication>
#include <QFont>
#include <QTableView>

#include "platform/core/error.h"
#include "platform/ui/columnstrip.h"
#include "platform/ui/datagrid.h"

namespace vx::ui {
namespace {

// Built on first call as a function-local static, so the references returned here and the pointers
// handed out by findGridStyle stay valid for the rest of the program.
const std::vector<GridStyle>& styles()
{
    static const std::vector<GridStyle> s = {
        GridStyle{
            .name = "DevExpress",
            // bold white titles on blue
            .headerBackground = QColor("#3a6ea5"),
            .headerText = QColor("#ffffff"),
            .headerBold = true,
            // white / very light blue rows, light blue selection
            .rowBackground = QColor("#ffffff"),
            .alternateRowBackground = QColor("#eef4fb"),
            .selectedBackground = QColor("#c6ddf5"),
            .selectedText = QColor("#000000"),
            .gridLines = QColor("#c3d3e6"),
            .footerBackground = QColor("#dbe7f5"),
            .footerText = QColor("#1f3b5c"),
            .filterBackground = QColor("#f7faff"),
            .indicatorBackground = QColor("#dbe7f5"),
        },
        GridStyle{
            .name = "Maple",
            // sand titles
            .headerBackground = QColor("#c9b48a"),
            .headerText = QColor("#3b2f1a"),
            .headerBold = true,
            .rowBackground = QColor("#fffdf7"),
            .alternateRowBackground = QColor("#f6efdf"),
            .selectedBackground = QColor("#e8d6ae"),
            .selectedText = QColor("#000000"),
            .gridLines = QColor("#dccfb2"),
            .footerBackground = QColor("#efe4cb"),
            .footerText = QColor("#4a3b1f"),
            .filterBackground = QColor("#fffaf0"),
            .indicatorBackground = QColor("#efe4cb"),
        },
    };
    return s;
}

// Colours go into the sheets as #rrggbb text; HexRgb drops any alpha channel.
QString css(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

QString GridStyle::headerStyleSheet() const
{
    // The multi-argument arg fills %1 to %4 in one pass, so a colour's text is never rescanned for
    // markers; %4 appears twice, so gridLines draws both the right and the bottom border of each
    // section.
    return QStringLiteral(
               "QHeaderView::section { background-color: %1; color: %2; font-weight: %3; padding: 2px 4px;"
               " border: 0px; border-right: 1px solid %4; border-bottom: 1px solid %4; }")
        .arg(css(headerBackground), css(headerText), headerBold ? "bold" : "normal", css(gridLines));
}

QString GridStyle::styleSheet() const
{
    // Vertical header sections take indicatorBackground, with footerText as their text colour.
    return QStringLiteral(
               "QTableView { background-color: %1; alternate-background-color: %2; gridline-color: %3;"
               " selection-background-color: %4; selection-color: %5; }"
               "QHeaderView::section:vertical { background-color: %6; color: %7; font-weight: normal; }")
        .arg(css(rowBackground), css(alternateRowBackground), css(gridLines), css(selectedBackground),
             css(selectedText), css(indicatorBackground), css(footerText));
}

const GridStyle* findGridStyle(const QString& name)
{
    for (const GridStyle& s : styles()) {
        // Case-insensitive match, so "maple" finds the Maple entry; the result points into the
        // static list.
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

QStringList gridStyleNames()
{
    QStringList l;
    // Names come in list order.
    for (const GridStyle& s : styles()) l << s.name;
    return l;
}

void applyGridStyle(DataGrid* grid, const QString& name, const QString& headerStyle)
{
    // Both names are checked before anything changes, so an unknown name throws and leaves the
    // grid as it was. An empty headerStyle draws the titles in the main style.
    const GridStyle* s = findGridStyle(name);
    if (!s) throw vx::Error(QStringLiteral("Stilul de grila \"%1\" nu exista.").arg(name));
    const GridStyle* h = headerStyle.isEmpty() ? s : findGridStyle(headerStyle);
    if (!h) throw vx::Error(QStringLiteral("Stilul de grila \"%1\" nu exista.").arg(headerStyle));
    // Stores the list's own spelling of the name, not the one passed in.
    grid->setProperty("gridStyle", s->name);
    // Vertical sections keep the row indicator's colours after the titles' rule.
    grid->view()->setStyleSheet(h->headerStyleSheet() + s->styleSheet());
    // The title text colour is kept as a dynamic property on the horizontal header, where other
    // drawing code can read it.
    grid->view()->horizontalHeader()->setProperty("vxTitleText", h->headerText);  // sort arrows
    const QString strip = QStringLiteral("background-color: %1; color: %2;");
    // findChild searches all descendants by object name; a grid without a footer or a filter row
    // just skips that step.
    if (auto* f = grid->findChild<ColumnStrip*>("footer"))
        f->setStyleSheet(QStringLiteral("QLabel { %1 font-weight: bold; }")
                             .arg(strip.arg(css(s->footerBackground), css(s->footerText))));
    if (auto* r = grid->findChild<ColumnStrip*>("filterRow"))
        r->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(css(s->filterBackground)));
}

void applyApplicationFont(QApplication& app)
{
    // Qt's font matching picks another family when this one is not installed.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(9);
    app.setFont(f);
}

}  // namespace vx::ui
