// Times the grid's filter row over 100,000 rows of a memory table: the first
// keystroke (the column's texts are read), the following ones, a deleted
// letter (every row searched again) and clearing the filter. Each time
// includes the view taking the new rows and painting them, and is printed as
// a ratio against a repaint of the grid measured right after it. Then the
// same keystrokes in two fresh grids, one of them sorted by a text column,
// taken in turn, with their first, median and worst figures (goal: every
// keystroke <= 25 ms, sorted too). Prints milliseconds; no pass/fail.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include "bench_stats.h"
#include "list_grid.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filtermodel.h"

using namespace vx::data;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;

    MemTable t("dsBig");
    fillListTable(t, rows, ListValues::InRowOrder);

    vx::ui::DataGrid grid;
    showListGrid(grid, &t);

    QElapsedTimer timer;
    auto step = [&](const char* what, int col, const QString& text) {
        timer.start();
        const double cpu0 = vx::bench::threadCpuMs();
        grid.setFilterText(col, text);
        app.processEvents();  // the view paints the new rows
        const double ms = timer.nsecsElapsed() / 1e6, cpu = vx::bench::threadCpuMs() - cpu0;
        timer.start();
        grid.view()->viewport()->repaint();
        const double paint = timer.nsecsElapsed() / 1e6;
        std::printf("%-44s %8.2f ms (cpu %6.2f)  %6d rows  %6.1fx a repaint (%.2f ms)\n", what, ms, cpu,
                    grid.shownRowCount(), paint > 0 ? ms / paint : 0, paint);
    };
    std::printf("%d rows\n", rows);
    step("first keystroke 'c' (reads the column)", 0, "c");
    step("'ca'", 0, "ca");
    step("'car'", 0, "car");
    step("'carp'", 0, "carp");
    step("backspace 'car' (all rows again)", 0, "car");
    step("clear", 0, "");
    step("'a' (texts already read)", 0, "a");
    step("'a' + NrDoc '12' (second column, first use)", 1, "12");
    step("NrDoc '123'", 1, "123");
    step("value column '0.00' (formatted texts)", 2, "0.00");
    step("clear Partener (the other filters stay)", 0, "");
    grid.clearFilter();

    // The same keystrokes on the row filter alone, without a view.
    vx::ui::FilterModel& filter = *grid.filterModel();
    vx::ui::DatasetModel model;
    model.setDataset(&t);
    model.addColumn("partener");
    vx::ui::FilterModel bare;
    bare.setSourceModel(&model);
    bare.warmUp(0);
    for (const char* text : {"c", "ca", "car", "ca", ""}) {
        timer.start();
        bare.setFilterText(0, text);
        std::printf("%-44s %8.2f ms  %6d rows\n", qPrintable(QString("filter only '%1'").arg(text)),
                    timer.nsecsElapsed() / 1e6, bare.rowCount());
    }
    Q_UNUSED(filter);

    timer.start();
    const QString sum = grid.footerText("valoare");
    std::printf("%-44s %8.2f ms  %s\n", "footer sum", timer.nsecsElapsed() / 1e6, qPrintable(sum));

    // The same keystrokes in a grid as it comes and in one sorted by Partener,
    // each fresh (the first keystroke reads the column), one after the other.
    vx::ui::DataGrid plain, sorted;
    showListGrid(plain, &t);
    showListGrid(sorted, &t);
    sorted.sortBy("partener");
    app.processEvents();
    vx::bench::Series plainKeys("keystroke, grid as it comes"), sortedKeys("keystroke, grid sorted by Partener");
    vx::bench::Series repaints("repaint of the grid");
    auto key = [&](vx::ui::DataGrid& g, vx::bench::Series& into, int col, const QString& text) {
        timer.start();
        g.setFilterText(col, text);
        app.processEvents();
        into.add(timer.nsecsElapsed() / 1e6);
        timer.start();
        g.view()->viewport()->repaint();
        repaints.add(timer.nsecsElapsed() / 1e6);
    };
    const std::pair<int, const char*> keys[] = {{0, "c"},    {0, "ca"}, {0, "car"}, {0, "carp"}, {0, "car"},
                                                {0, "ca"},   {0, ""},   {0, "a"},   {1, "12"},   {1, "123"},
                                                {2, "0.00"}, {0, ""},   {1, ""},    {2, ""}};
    for (const auto& [col, text] : keys) {
        key(plain, plainKeys, col, text);
        key(sorted, sortedKeys, col, text);
    }
    std::printf("\nFirst, median and worst figures; ratios against the baseline measured beside them\n");
    vx::bench::printHeader();
    repaints.print();
    plainKeys.print(&repaints);
    sortedKeys.print(&repaints);
    sortedKeys.print(&plainKeys);
    std::printf("  goal: every keystroke <= 25 ms, in the sorted grid too\n");
    return 0;
}
