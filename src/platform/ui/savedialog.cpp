/*
 * Runs the save dialog and returns the chosen name through fileName(). The name comes from the
 * test answer when one is set, otherwise from Qt's file dialog with its own overwrite question
 * turned off. The code then asks whether to replace an existing file, checking the name the writer
 * will really use (targetName), not the name as chosen.
 */
#include "platform/ui/savedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/ui/messagebox.h"

namespace vx::ui {
namespace {

SaveDialog::TestAnswer& testAnswer()
{
    // One answer shared by every SaveDialog in the process; while it holds no function, execute()
    // shows the real window.
    static SaveDialog::TestAnswer a;
    return a;
}

}  // namespace

SaveDialog::SaveDialog(QObject* parent) : QObject(parent) {}

void SaveDialog::setTestAnswer(TestAnswer answer) { testAnswer() = std::move(answer); }

bool SaveDialog::execute(QWidget* parent)
{
    QString chosen;
    if (testAnswer()) {
        chosen = testAnswer()(*this);
    } else {
        if (!parent) parent = QApplication::activeWindow();
        // The question about replacing a file is asked below, for the name
        // that is really written.
        chosen = QFileDialog::getSaveFileName(parent, title_, fileName_, filter_, nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty()) return false;
    // The file checked for replacing is the one that will be written, e.g. "report" chosen with a
    // rule that adds ".xlsx" checks "report.xlsx".
    const QString target = targetName(chosen);
    if (QFileInfo::exists(target) &&
        !MessageBox::question(QStringLiteral("Fisierul \"%1\" exista deja. Doriti sa il inlocuiti?")
                                  .arg(QDir::toNativeSeparators(target))))
        return false;
    // The name is stored as chosen, not as its target name, so the writer applies its rule again.
    fileName_ = chosen;
    return true;
}

}  // namespace vx::ui
