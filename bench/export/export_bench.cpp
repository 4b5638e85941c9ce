// Times the export of a grid of 100,000 rows of a memory table (texts, a
// number in "#,##0.00", a date, an integer) to a workbook, against
// libxlsxwriter alone writing the same cells in constant-memory mode, in turn
// so that both see the same machine load. Prints the first, median and worst
// time, CPU time and peak resident memory of each, with their ratios; no
// pass/fail.
// Usage: vx_export_bench [repetitions] [rows]
#include <cstdio>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "bench_stats.h"
#include "platform/data/dataset.h"
#include "platform/export/xlsxexport.h"
#include "platform/ui/datagrid.h"

using namespace vx::data;

namespace {

const char* const names[] = {"Alfa Trans SRL",      "Bucovina Logistic", "Carpati Impex",
                             "Dunarea Distributie", "Electro Sud",       "Făgăraș Marfă"};

QString partner(int i) { return QString("%1 %2").arg(names[i % 6]).arg(i % 997); }
QString docNo(int i) { return QString("FCT%1").arg(i, 7, 10, QLatin1Char('0')); }
QDate docDate(int i) { return QDate(2024, 1, 1).addDays(i % 365); }

// The cells, ready for libxlsxwriter.
struct RawRow {
    std::string partner, docNo;
    double value;
    lxw_datetime date;
    double quantity;
};

std::vector<RawRow> rawRows(int rows)
{
    std::vector<RawRow> out;
    out.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const QDate d = docDate(i);
        lxw_datetime x{};
        x.year = d.year();
        x.month = d.month();
        x.day = d.day();
        out.push_back({partner(i).toStdString(), docNo(i).toStdString(), i * 1.25, x, double(i % 50)});
    }
    return out;
}

// The same cells with libxlsxwriter alone, made beforehand: the floor of any
// export. Not inlined, so that valgrind can count its instructions beside the
// grid export's, a figure this machine's load doesn't move:
//   valgrind --tool=callgrind --toggle-collect='*rawExport*'
//     --toggle-collect='vx::exporter::exportGridToXlsx*' vx_export_bench 3 20000
__attribute__((noinline)) void rawExport(const QString& file, std::vector<RawRow>& cells)
{
    lxw_workbook_options opt{};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &opt);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    const char* captions[] = {"Partener", "NrDoc", "Valoare", "DataDoc", "Cantitate"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), captions[c], bold);
    for (size_t i = 0; i < cells.size(); ++i) {
        RawRow& c = cells[i];
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_string(ws, r, 0, c.partner.c_str(), nullptr);
        worksheet_write_string(ws, r, 1, c.docNo.c_str(), nullptr);
        worksheet_write_number(ws, r, 2, c.value, money);
        worksheet_write_datetime(ws, r, 3, &c.date, date);
        worksheet_write_number(ws, r, 4, c.quantity, nullptr);
    }
    worksheet_freeze_panes(ws, 1, 0);
    workbook_close(wb);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = argc > 1 ? std::max(3, atoi(argv[1])) : 7;
    const int rows = argc > 2 ? atoi(argv[2]) : 100000;

    MemTable t("dsBig");
    t.addField("partener", FieldType::String, {.size = 100});
    t.addField("nr_doc", FieldType::String, {.size = 15});
    t.addField("valoare", FieldType::Float);
    t.addField("data_doc", FieldType::Date);
    t.addField("cantitate", FieldType::Integer);
    t.open();
    t.disableControls();
    for (int i = 0; i < rows; ++i) {
        t.append();
        t["partener"].setValue(partner(i));
        t["nr_doc"].setValue(docNo(i));
        t["valoare"].setValue(i * 1.25);
        t["data_doc"].setValue(docDate(i));
        t["cantitate"].setValue(i % 50);
        t.post();
    }
    t.enableControls();
    t.first();
    vx::ui::DataGrid grid;
    grid.setDataset(&t);
    grid.addColumn("partener", "Partener");
    grid.addColumn("nr_doc", "NrDoc");
    grid.addColumn("valoare", "Valoare", 0, {"#,##0.00"});
    grid.addColumn("data_doc", "DataDoc");
    grid.addColumn("cantitate", "Cantitate");
    grid.resize(900, 600);
    grid.show();
    app.processEvents();

    std::vector<RawRow> cells = rawRows(rows);
    // The workbooks go to memory where the machine has it, so that the disk's
    // own pauses (the same for both) don't drown the difference measured.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/vx-export-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/vx-export-XXXXXX"));
    const double before = vx::bench::rssMiB();
    vx::bench::Series rawTime("libxlsxwriter alone, constant memory"), gridTime("grid export");
    vx::bench::Series rawCpu("libxlsxwriter alone: CPU time"), gridCpu("grid export: CPU time");
    // Memory: the peak resident size during the run above the size before it.
    vx::bench::Series rawPeak("libxlsxwriter alone: added peak RSS", "MiB"),
        gridPeak("grid export: added peak RSS", "MiB");
    for (int i = 0; i < reps; ++i) {
        // In turn, and each first every other time.
        for (int k = 0; k < 2; ++k) {
            const bool raw = (i + k) % 2 == 0;
            vx::bench::resetPeakRss();
            const double start = vx::bench::rssMiB();
            const double cpuStart = vx::bench::cpuMs();
            QElapsedTimer timer;
            timer.start();
            if (raw)
                rawExport(dir.filePath("raw.xlsx"), cells);
            else
                vx::exporter::exportGridToXlsx(grid, dir.filePath("grid.xlsx"), false);
            const double ms = timer.nsecsElapsed() / 1e6;
            (raw ? rawTime : gridTime).add(ms);
            (raw ? rawCpu : gridCpu).add(vx::bench::cpuMs() - cpuStart);
            (raw ? rawPeak : gridPeak).add(vx::bench::peakRssMiB() - start);
        }
    }
    std::printf("Export benchmark: %d rows, %d runs each; resident before the exports %.1f MiB\n", rows, reps, before);
    vx::bench::printHeader();
    rawTime.print();
    gridTime.print(&rawTime);
    rawCpu.print();
    gridCpu.print(&rawCpu);
    // The two exports of one turn run a second apart and see nearly the same
    // machine; their ratio moves less than the ratio of the medians when the
    // machine's speed drifts.
    vx::bench::Series turns("grid export / libxlsxwriter alone, per turn", "x");
    for (size_t i = 0; i < gridTime.size(); ++i) turns.add(gridTime.at(i) / rawTime.at(i));
    turns.print();
    rawPeak.print();
    gridPeak.print(&rawPeak);
    std::printf("  goal: grid export <= 1.1x libxlsxwriter alone, in constant memory\n");
    return 0;
}
