#pragma once
// The list grid the grid benchmarks measure: partner, document number, a
// formatted value with its footer sum and a date, over the given table.
#include <QApplication>

#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"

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
