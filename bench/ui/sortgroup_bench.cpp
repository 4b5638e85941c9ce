// Times sorting and grouping in the grid over 100,000 rows of a memory table
// (the rows of the filter bench): a sort by a title, grouping by one column
// and expanding one group, each against std::stable_sort of the same values
// in the same run (the ratio is the grid's time over stable_sort's). Every
// step runs several times: the first run builds the column's sort keys, the
// later ones reuse them. Times include the view taking the new rows (the
// events that follow are processed in the time). Prints milliseconds and
// ratios; no pass/fail.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"

#include "list_grid.h"

using namespace vx::data;

namespace {

struct Figures {
    std::vector<double> grid, base;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(const char* what, const Figures& f, double goal)
{
    std::vector<double> ratio;
    for (size_t i = 0; i < f.grid.size(); ++i) ratio.push_back(f.grid[i] / f.base[i]);
    const double worst = *std::max_element(f.grid.begin(), f.grid.end());
    std::printf(
        "%-34s first %8.2f  median %8.2f  worst %8.2f ms (goal %4.0f)  stable_sort median %7.2f ms  "
        "ratio first %5.2f median %5.2f worst %5.2f\n",
        what, f.grid.front(), median(f.grid), worst, goal, median(f.base), ratio.front(), median(ratio),
        *std::max_element(ratio.begin(), ratio.end()));
}

double timed(QApplication& app, const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    app.processEvents();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? atoi(argv[2]) : 7;

    MemTable t("dsBig");
    fillListTable(t, rows, ListValues::Scattered);

    vx::ui::DataGrid grid;
    showListGrid(grid, &t);
    std::printf("%d rows, %d runs each\n", rows, runs);

    // The values of a column, for std::stable_sort.
    auto texts = [&](const char* field) {
        std::vector<QString> v;
        const int f = t.fieldByName(field).index();
        for (int r = 0; r < t.recordCount(); ++r) v.push_back(t.displayTextAt(r, f));
        return v;
    };
    auto numbers = [&](const char* field) {
        std::vector<double> v;
        const int f = t.fieldByName(field).index();
        for (int r = 0; r < t.recordCount(); ++r) {
            const QVariant x = t.valueAt(r, f);
            v.push_back(x.userType() == QMetaType::QDate ? double(x.toDate().toJulianDay()) : x.toDouble());
        }
        return v;
    };
    auto baseline = [](auto values) {
        QElapsedTimer b;
        b.start();
        std::stable_sort(values.begin(), values.end());
        return b.nsecsElapsed() / 1e6;
    };
    const std::vector<QString> partners = texts("partener"), docs = texts("nr_doc");
    const std::vector<double> amounts = numbers("valoare"), days = numbers("data_doc");

    struct SortCase {
        const char* what;
        const char* field;
        std::function<double()> base;
    };
    const SortCase sorts[] = {
        {"sort by text (997*6 values)", "partener", [&] { return baseline(partners); }},
        {"sort by text (all distinct)", "nr_doc", [&] { return baseline(docs); }},
        {"sort by number", "valoare", [&] { return baseline(amounts); }},
        {"sort by date", "data_doc", [&] { return baseline(days); }},
    };
    for (const SortCase& c : sorts) {
        Figures f;
        for (int i = 0; i < runs; ++i) {
            grid.clearSort();
            app.processEvents();
            f.grid.push_back(
                timed(app, [&] { grid.sortBy(c.field, i % 2 ? Qt::DescendingOrder : Qt::AscendingOrder); }));
            f.base.push_back(c.base());
        }
        report(c.what, f, 150);
    }
    grid.clearSort();

    Figures group, expand;
    for (int i = 0; i < runs; ++i) {
        grid.clearGrouping();
        app.processEvents();
        group.grid.push_back(timed(app, [&] { grid.setGroupBy("partener"); }));
        group.base.push_back(baseline(partners));
        // A middle group (about 17 rows), from every group collapsed.
        grid.collapseAllGroups();
        app.processEvents();
        const int g = grid.rowOrder()->groupCount() / 2 + i;
        expand.grid.push_back(timed(app, [&] { grid.rowOrder()->setGroupExpanded(g, true); }));
        expand.base.push_back(baseline(partners));
    }
    report("group by one column (text)", group, 200);
    report("expand one group", expand, 20);
    std::printf("groups: %d, rows shown after the last expansion: %d\n", grid.rowOrder()->groupCount(),
                grid.shownRowCount());
    return 0;
}
