#pragma once
// The export of a grid from a form's button, the same steps for every form:
//  1. no rows in the dataset behind the grid (never opened counts as none):
//     the form's message is raised as an error, nothing else happens;
//  2. the save dialog proposes the folder and file name, filter "*.xlsx";
//  3. cancelled, or replacing an existing workbook of the name that would be
//     written refused: nothing changes;
//  4. the grid is written (exportGridToXlsx), with or without its detail rows;
//  5. the path label shows the name of the file written.
// What follows (a message, opening the file) is the form's; opening the file
// that a path label names is openExportedFile.
#include <QString>

class QLabel;
class QWidget;

namespace vx::data {
class Dataset;
}
namespace vx::ui {
class DataGrid;
class SaveDialog;
}  // namespace vx::ui

namespace vx::exporter {

struct GridExportJob {
    vx::ui::DataGrid* grid = nullptr;
    vx::data::Dataset* tested = nullptr;  // the dataset whose rows are required
    QString noRowsMessage;
    QString folder;    // proposed folder; empty when unknown
    QString fileName;  // proposed file name inside it
    bool expandDetails = true;
    vx::ui::SaveDialog* dialog = nullptr;
    QLabel* pathLabel = nullptr;
};

// The name the dialog proposes: folder + "/" + file name (just "/" + file
// name without a folder).
QString proposedName(const GridExportJob& job);

// Runs the steps above; returns the file written, empty when cancelled.
// Throws the no-rows message, or the export's error (the label keeps its text).
QString runGridExport(const GridExportJob& job, QWidget* parent = nullptr);

// Opens the file that a path label names with the desktop's "open", in the
// hidden show mode. The desktop's answer is not reported: an empty label or a
// file gone since does nothing visible.
void openExportedFile(const QLabel* pathLabel);

// The user's Documents folder, and the machine's common application-data
// folder (ProgramData on Windows, the shared data folder elsewhere); empty
// when the system names none.
QString documentsFolder();
QString commonAppDataFolder();

}  // namespace vx::exporter
