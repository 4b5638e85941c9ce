#pragma once
// Named grid styles (style sheets for the grids): "DevExpress" in blue tones
// and "Maple" in sand tones, and the program's font.
#include <QColor>
#include <QString>
#include <QStringList>

class QApplication;

namespace vx::ui {

class DataGrid;

struct GridStyle {
    QString name;
    QColor headerBackground, headerText;
    bool headerBold = true;
    QColor rowBackground, alternateRowBackground;
    QColor selectedBackground, selectedText;
    QColor gridLines;
    QColor footerBackground, footerText;
    QColor filterBackground;
    QColor indicatorBackground;

    QString styleSheet() const;        // the whole grid
    QString headerStyleSheet() const;  // column titles only
};

// "DevExpress", "Maple"; nullptr for another name.
const GridStyle* findGridStyle(const QString& name);
QStringList gridStyleNames();

// Applies a named style to a grid; throws vx::Error for an unknown name.
// headerStyle, when given, draws the column titles in another style's colours.
void applyGridStyle(DataGrid* grid, const QString& name, const QString& headerStyle = {});

// The program's font: DejaVu Sans, which draws the Romanian letters.
void applyApplicationFont(QApplication& app);

}  // namespace vx::ui
