#pragma once
// The save dialog of a form: a filter and a proposed file name go in, the
// chosen name comes out. Tests answer it through setTestAnswer instead of a
// modal window.
#include <functional>

#include <QObject>
#include <QString>

class QWidget;

namespace vx::ui {

class SaveDialog : public QObject {
    Q_OBJECT
public:
    explicit SaveDialog(QObject* parent = nullptr);

    // Patterns separated by ";;" as Qt takes them, for instance "*.xlsx".
    void setFilter(const QString& filter) { filter_ = filter; }
    const QString& filter() const { return filter_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    const QString& fileName() const { return fileName_; }
    void setTitle(const QString& title) { title_ = title; }
    const QString& title() const { return title_; }

    // The name a choice is written under, when the writer changes it (an
    // extension it puts on, for instance); unset: the name as chosen.
    using TargetName = std::function<QString(const QString& chosen)>;
    void setTargetName(TargetName rule) { targetName_ = std::move(rule); }
    QString targetName(const QString& chosen) const { return targetName_ ? targetName_(chosen) : chosen; }

    // Shows the dialog; true when the user chose a name (then fileName()),
    // false when cancelled (fileName() unchanged). A file that already has
    // the target name of the choice is replaced only when the user agrees to
    // the question this dialog asks; refusing counts as cancelling.
    bool execute(QWidget* parent = nullptr);

    // While set, execute() asks this instead of showing a window: it gets the
    // dialog as proposed and returns the chosen name, empty for "cancel".
    using TestAnswer = std::function<QString(const SaveDialog&)>;
    static void setTestAnswer(TestAnswer answer);

private:
    QString filter_, fileName_, title_;
    TargetName targetName_;
};

}  // namespace vx::ui
