#pragma once
// A grid written to an Excel workbook (XLSX): its visible columns under their
// captions and the rows it shows, under its current filter and in its order,
// with values of their own types (numbers as numbers, dates as dates, texts as
// texts, Booleans as Booleans) in the columns' display formats.
//
// With expandDetails, every master row of a grid with a detail level is
// followed by its detail rows: a title row with the detail columns' captions,
// then the rows, one column to the right and grouped under the master row
// (an outline level that Excel can fold).
#include <QString>

namespace vx::ui {
class DataGrid;
}

namespace vx::exporter {

// The name a workbook is written under: the chosen name as typed, with
// ".xlsx" added when it does not already end so (in any letter case).
QString xlsxFileName(const QString& chosen);

// Writes the workbook and returns the name written (xlsxFileName of fileName).
// Throws vx::Error "Nu se poate scrie fisierul <name>: <reason>" when the
// file cannot be written (no permission, kept open by another program).
QString exportGridToXlsx(const vx::ui::DataGrid& grid, const QString& fileName, bool expandDetails);

// An Excel number format for a display format of the data layer
// ("dd.mm.yyyy", "yyyy-mm-dd hh:nn:ss.z", "#,##0.00").
QString excelFormat(const QString& displayFormat);

}  // namespace vx::exporter
