// Times the grid's filter row over 100,000 rows of a memory table: the first
// keystroke (the column's texts are read), the following ones, a deleted
// letter (every row searched again) and clearing the filter. Each time
// includes the view taking the new rows and painting them, and is printed as
// a ratio against a repaint of the grid measured right after it. Then the
// same keystrokes in two fresh grids, one of them sorted by a text column,
// taken in turn, and in two grids grouped by Partener (every group collapsed;
// every group expanded), with their first, median and worst figures (goal:
// every keystroke <= 25 ms, sorted and grouped too). Prints milliseconds and
// the goal line judged on the worst figure.
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include "bench_stats.h"
#include "list_grid.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/filtermodel.h"
#include "platform/ui/sortgroupmodel.h"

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
    // For a profiler: VX_BENCH_PROFILE=N types N keystrokes into a grid
    // grouped by Partener (VX_BENCH_EXPANDED=1: every group expanded) and stops.
    if (const int n = qEnvironmentVariableIntValue("VX_BENCH_PROFILE"); n > 0) {
        grid.setGroupBy("partener");
        if (qEnvironmentVariableIntValue("VX_BENCH_EXPANDED")) grid.expandAllGroups();
        app.processEvents();
        const char* texts[] = {"c", "ca", "car", "ca", "", "a"};
        vx::bench::Series cpu("keystroke, grouped by Partener: thread CPU");
        for (int i = 0; i < n; ++i) {
            const double cpu0 = vx::bench::threadCpuMs();
            grid.setFilterText(0, texts[i % 6]);
            app.processEvents();
            cpu.add(vx::bench::threadCpuMs() - cpu0);
        }
        cpu.print();
        return 0;
    }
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
    // Then in two grids grouped by Partener (about 6,000 groups), every group
    // collapsed in one and expanded in the other.
    vx::ui::DataGrid plain, sorted, grouped, expanded;
    showListGrid(plain, &t);
    showListGrid(sorted, &t);
    showListGrid(grouped, &t);
    showListGrid(expanded, &t);
    sorted.sortBy("partener");
    grouped.setGroupBy("partener");
    expanded.setGroupBy("partener");
    expanded.expandAllGroups();
    app.processEvents();
    vx::bench::Series plainKeys("keystroke, grid as it comes"), sortedKeys("keystroke, grid sorted by Partener");
    vx::bench::Series groupedKeys("keystroke, grouped by Partener, collapsed"),
        expandedKeys("keystroke, grouped by Partener, expanded");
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
        key(grouped, groupedKeys, col, text);
        key(expanded, expandedKeys, col, text);
    }
    std::printf("\nFirst, median and worst figures; ratios against the baseline measured beside them\n");
    vx::bench::printHeader();
    repaints.print();
    plainKeys.print(&repaints);
    sortedKeys.print(&repaints);
    sortedKeys.print(&plainKeys);
    groupedKeys.print(&repaints);
    groupedKeys.print(&plainKeys);
    expandedKeys.print(&repaints);
    expandedKeys.print(&plainKeys);
    const double worst = std::max({plainKeys.worst(), sortedKeys.worst(), groupedKeys.worst(), expandedKeys.worst()});
    std::printf("  groups: %d\n\nGoal\n  %-70s worst %7.1f ms  %s\n", grouped.rowOrder()->groupCount(),
                "every keystroke <= 25 ms, sorted, grouped and expanded too", worst, worst <= 25 ? "met" : "NOT MET");
    return 0;
}
