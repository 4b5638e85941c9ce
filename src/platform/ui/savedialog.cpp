#include "platform/ui/savedialog.h"

#include <QApplication>
#include <QFileDialog>

namespace vx::ui {
namespace {

SaveDialog::TestAnswer& testAnswer()
{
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
        chosen = QFileDialog::getSaveFileName(parent, title_, fileName_, filter_);
    }
    if (chosen.isEmpty()) return false;
    fileName_ = chosen;
    return true;
}

}  // namespace vx::ui
