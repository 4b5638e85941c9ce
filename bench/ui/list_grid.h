#pragma once
// The list grid the grid benchmarks measure: partner, document number, a
// formatted value with its footer sum and a date, over the given table.
#include <QApplication>
#include <QDate>

#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"

// How the document numbers and values follow the rows.
enum class ListValues { InRowOrder, Scattered };

// The list's rows in a memory table: partners that repeat (997 per name),
// document numbers and values in row order or scattered (for sorting), dates
// over one year.
inline void fillListTable(vx::data::MemTable& t, int rows, ListValues values)
{
    using vx::data::FieldType;
    t.addField("partener", FieldType::String, {.size = 100});
    t.addField("nr_doc", FieldType::String, {.size = 15});
    t.addField("valoare", FieldType::Float);
    t.addField("data_doc", FieldType::Date);
    t.open();
    t.disableControls();
    static const char* names[] = {"Alfa Trans SRL",      "Bucovina Logistic", "Carpati Impex",
                                  "Dunarea Distributie", "Electro Sud",       "Făgăraș Marfă"};
    const bool scattered = values == ListValues::Scattered;
    for (int i = 0; i < rows; ++i) {
        t.append();
        t["partener"].setValue(QString("%1 %2").arg(names[i % 6]).arg(i % 997));
        t["nr_doc"].setValue(QString("FCT%1").arg(scattered ? (i * 7919) % rows : i, 7, 10, QLatin1Char('0')));
        t["valoare"].setValue(scattered ? double((i * 37) % 10007) * 1.25 : i * 1.25);
        t["data_doc"].setValue(QDate(2024, 1, 1).addDays(i % 365));
        t.post();
    }
    t.enableControls();
    t.first();
}

inline void showListGrid(vx::ui::DataGrid& grid, vx::data::Dataset* table)
{
    grid.setDataset(table);
    grid.addColumn("partener", "Partener");
    grid.addColumn("nr_doc", "NrDoc");
    grid.addColumn("valoare", "Valoare", 0, {"#,##0.00"});
    grid.addColumn("data_doc", "DataDoc");
    grid.setFooterSum("valoare");
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();
}
