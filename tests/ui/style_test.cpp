// Grid styles by name and the program's font.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QTableView>

#include "fixture.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridstyle.h"

using namespace vx::ui;
using namespace vx::ui::test;

namespace {

// The style names come back in a fixed order. Each style is identified by its header colours
// rather than exact values, with blue above red in the first and red above blue in the other.
TEST(GridStyleTest, NamedStylesApplyToAGrid)
{
    EXPECT_EQ(gridStyleNames(), QStringList({"DevExpress", "Maple"}));
    const GridStyle* dx = findGridStyle("DevExpress");
    ASSERT_NE(dx, nullptr);
    EXPECT_EQ(dx->headerText, QColor(Qt::white));
    EXPECT_TRUE(dx->headerBold);
    EXPECT_GT(dx->headerBackground.blue(), dx->headerBackground.red());  // blue tones
    const GridStyle* maple = findGridStyle("Maple");
    ASSERT_NE(maple, nullptr);
    EXPECT_GT(maple->headerBackground.red(), maple->headerBackground.blue());  // sand tones

    DataGrid grid;
    // Given two names, the grid records the first as its style, while its stylesheet carries
    // colours from both: the alternate row background of the first and the header background of
    // the second.
    applyGridStyle(&grid, "Maple", "DevExpress");
    EXPECT_EQ(grid.property("gridStyle").toString(), "Maple");
    EXPECT_TRUE(grid.view()->styleSheet().contains(dx->headerBackground.name()));
    EXPECT_TRUE(grid.view()->styleSheet().contains(maple->alternateRowBackground.name()));
    // An unknown style name raises an error naming that style.
    expectError([&] { applyGridStyle(&grid, "Lilac"); }, "Stilul de grila \"Lilac\" nu exista.");
}

TEST(GridStyleTest, TheFontDrawsRomanianLetters)
{
    // The application font must have glyphs for the Romanian letters with comma below and breve or
    // circumflex, and for the arrow and pencil symbols drawn in grid rows.
    applyApplicationFont(*qApp);
    const QFont f = QApplication::font();
    EXPECT_EQ(f.family(), "DejaVu Sans");
    const QRawFont raw = QRawFont::fromFont(f);
    ASSERT_TRUE(raw.isValid());
    for (QChar c : QString("ăâîșțĂÂÎȘȚ\u25B6\u270E")) EXPECT_TRUE(raw.supportsCharacter(c)) << int(c.unicode());
}

}  // namespace
