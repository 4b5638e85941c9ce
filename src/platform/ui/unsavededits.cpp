#include "platform/ui/unsavededits.h"

#include <vector>

#include <QStringList>
#include <QWidget>

#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/messagebox.h"

namespace vx::ui {
namespace {

// An open window comes to the front. A hidden one stays hidden: showing it
// would run its showing's own work (a list read again, which saves the
// pending row first), and the menu opens it when the user wants it.
void bringForward(QWidget* window)
{
    if (!window->isVisible()) return;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
}

// The window's datasets whose edited row holds changes not yet saved, once
// every editor bound to them (a grid's open cell editor, a lookup's typed
// text) has written what it holds into its row.
std::vector<vx::data::Dataset*> unsavedRows(QWidget* window)
{
    const QList<vx::data::Dataset*> own = window->findChildren<vx::data::Dataset*>();
    for (vx::data::Dataset* ds : own) ds->collectTyping();
    for (DataGrid* grid : window->findChildren<DataGrid*>())
        if (grid->dataset() && !own.contains(grid->dataset())) grid->dataset()->collectTyping();
    std::vector<vx::data::Dataset*> out;
    for (vx::data::Dataset* ds : own)
        if (ds->isEditing() && ds->isModified()) out.push_back(ds);
    return out;
}

// The question and its three answers, in this order: save, discard, stay.
QString unsavedEditsQuestion(const QWidget* window)
{
    return QStringLiteral(
               "Fereastra \"%1\" are modificari nesalvate. Salvati modificarile inainte de inchiderea "
               "programului?")
        .arg(window->windowTitle());
}

QStringList unsavedEditsAnswers() { return {"Salveaza", "Renunta la modificari", "Ramai in program"}; }

enum Answer { Save, Discard, Stay };

}  // namespace

bool settleUnsavedEdits(const QList<QWidget*>& windows)
{
    for (QWidget* window : windows) {
        const std::vector<vx::data::Dataset*> rows = unsavedRows(window);
        if (rows.empty()) continue;
        switch (MessageBox::choose(unsavedEditsQuestion(window), unsavedEditsAnswers())) {
            case Save:
                try {
                    for (vx::data::Dataset* ds : rows) ds->post();
                } catch (...) {
                    bringForward(window);
                    handleCurrentException(window);
                    return false;
                }
                break;
            case Discard:
                for (vx::data::Dataset* ds : rows) ds->cancel();
                break;
            default:
                bringForward(window);
                return false;
        }
    }
    return true;
}

}  // namespace vx::ui
