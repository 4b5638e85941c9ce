// Times the grid's filter row over 100,000 rows of a memory table: the first
// keystroke (the column's texts are read), the following ones, a deleted
// letter (every row searched again) and clearing the filter. Each time
// includes the view taking the new rows and painting them, and is printed as
// a ratio against a repaint of the grid measured right after it. Prints
// milliseconds; no pass/fail.
#include <cstdio>
#include <ctime>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"

#include "list_grid.h"
#include "platform/ui/filtermodel.h"

using namespace vx::data;

// Processor time of this thread in milliseconds: less shaken than the clock
// on a busy machine.
static double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 100000;

    MemTable t("dsBig");
    t.addField("partener", FieldType::String, {.size = 100});
    t.addField("nr_doc", FieldType::String, {.size = 15});
    t.addField("valoare", FieldType::Float);
    t.addField("data_doc", FieldType::Date);
    t.open();
    t.disableControls();
    static const char* names[] = {"Alfa Trans SRL",      "Bucovina Logistic", "Carpati Impex",
                                  "Dunarea Distributie", "Electro Sud",       "Făgăraș Marfă"};
    for (int i = 0; i < rows; ++i) {
        t.append();
        t["partener"].setValue(QString("%1 %2").arg(names[i % 6]).arg(i % 997));
        t["nr_doc"].setValue(QString("FCT%1").arg(i, 7, 10, QLatin1Char('0')));
        t["valoare"].setValue(i * 1.25);
        t["data_doc"].setValue(QDate(2024, 1, 1).addDays(i % 365));
        t.post();
    }
    t.enableControls();
    t.first();

    vx::ui::DataGrid grid;
    showListGrid(grid, &t);

    QElapsedTimer timer;
    auto step = [&](const char* what, int col, const QString& text) {
        timer.start();
        const double cpu0 = cpuMs();
        grid.setFilterText(col, text);
        app.processEvents();  // the view paints the new rows
        const double ms = timer.nsecsElapsed() / 1e6, cpu = cpuMs() - cpu0;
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
    return 0;
}
