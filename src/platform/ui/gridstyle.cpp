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

const std::vector<GridStyle>& styles()
{
    static const std::vector<GridStyle> s = {
        GridStyle{
            "DevExpress",
            QColor("#3a6ea5"),
            QColor("#ffffff"),
            true,  // bold white titles on blue
            QColor("#ffffff"),
            QColor("#eef4fb"),  // white / very light blue rows
            QColor("#c6ddf5"),
            QColor("#000000"),  // light blue selection
            QColor("#c3d3e6"),
            QColor("#dbe7f5"),
            QColor("#1f3b5c"),
            QColor("#f7faff"),
            QColor("#dbe7f5"),
        },
        GridStyle{
            "Maple",
            QColor("#c9b48a"),
            QColor("#3b2f1a"),
            true,  // sand titles
            QColor("#fffdf7"),
            QColor("#f6efdf"),
            QColor("#e8d6ae"),
            QColor("#000000"),
            QColor("#dccfb2"),
            QColor("#efe4cb"),
            QColor("#4a3b1f"),
            QColor("#fffaf0"),
            QColor("#efe4cb"),
        },
    };
    return s;
}

QString css(const QColor& c) { return c.name(QColor::HexRgb); }

}  // namespace

QString GridStyle::headerStyleSheet() const
{
    return QStringLiteral(
               "QHeaderView::section { background-color: %1; color: %2; font-weight: %3; padding: 2px 4px;"
               " border: 0px; border-right: 1px solid %4; border-bottom: 1px solid %4; }")
        .arg(css(headerBackground), css(headerText), headerBold ? "bold" : "normal", css(gridLines));
}

QString GridStyle::styleSheet() const
{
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
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

QStringList gridStyleNames()
{
    QStringList l;
    for (const GridStyle& s : styles()) l << s.name;
    return l;
}

void applyGridStyle(DataGrid* grid, const QString& name, const QString& headerStyle)
{
    const GridStyle* s = findGridStyle(name);
    if (!s) throw vx::Error(QStringLiteral("Grid style '%1' not found").arg(name));
    const GridStyle* h = headerStyle.isEmpty() ? s : findGridStyle(headerStyle);
    if (!h) throw vx::Error(QStringLiteral("Grid style '%1' not found").arg(headerStyle));
    grid->setProperty("gridStyle", s->name);
    // Vertical sections keep the row indicator's colours after the titles' rule.
    grid->view()->setStyleSheet(h->headerStyleSheet() + s->styleSheet());
    grid->view()->horizontalHeader()->setProperty("vxTitleText", h->headerText);  // sort arrows
    const QString strip = QStringLiteral("background-color: %1; color: %2;");
    if (auto* f = grid->findChild<ColumnStrip*>("footer"))
        f->setStyleSheet(QStringLiteral("QLabel { %1 font-weight: bold; }")
                             .arg(strip.arg(css(s->footerBackground), css(s->footerText))));
    if (auto* g = grid->findChild<ColumnStrip*>("groupFooter"))
        g->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(strip.arg(css(s->footerBackground), css(s->footerText))));
    if (auto* r = grid->findChild<ColumnStrip*>("filterRow"))
        r->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; }").arg(css(s->filterBackground)));
}

void applyApplicationFont(QApplication& app)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(9);
    app.setFont(f);
}

}  // namespace vx::ui
