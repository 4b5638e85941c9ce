/*
 * Sends every box through one show() function, which hands the message to a test sink when one is
 * set and otherwise opens a modal QMessageBox over the window of a context object. The sink is a
 * function-local static shared by MessageBox, MessageRecorder and handleCurrentException. A
 * MessageRecorder installs its own sink and puts back the previous one when destroyed, so
 * recorders nest. Exceptions reach the error box through handleCurrentException, which rethrows
 * the exception in flight to read its text.
 */
#include "platform/ui/messagebox.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QPushButton>
#include <QWidget>

#include "platform/core/error.h"

namespace vx::ui {
namespace {

MessageBox::Sink& sink()
{
    static MessageBox::Sink s;
    return s;
}

QWidget* dialogParent(QObject* context)
{
    // Walks up the parents to the first widget and uses its top-level window; with no widget in
    // the chain it uses the active window, which may be null.
    for (QObject* o = context; o; o = o->parent()) {
        if (auto* w = qobject_cast<QWidget*>(o)) return w->window();
    }
    return QApplication::activeWindow();
}

int show(MessageKind kind, const QString& text, QObject* context = nullptr, const QStringList& answers = {},
         DefaultAnswer defaultAnswer = DefaultAnswer::Yes)
{
    ShownMessage m{kind, MessageBox::caption(), text, answers, defaultAnswer};
    // With a sink set, nothing is shown and the cursor is untouched; the sink's int is the result
    // for every kind.
    if (sink()) return sink()(m);
    QWidget* parent = dialogParent(context);
    // A box waits for the user: the pointer is an arrow over it, also while
    // a busy cursor stands for the work around it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    // The guard pops the pushed cursor on every return, including the early return of an empty
    // choice.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, m.caption, text);
            // Information and error boxes return 1.
            return true;
        case MessageKind::Error:
            QMessageBox::critical(parent, m.caption, text);
            return true;
        case MessageKind::Question:
            return QMessageBox::question(parent, m.caption, text, QMessageBox::Yes | QMessageBox::No,
                                         defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No) ==
                   QMessageBox::Yes;
        case MessageKind::Choice: {
            QMessageBox box(QMessageBox::Question, m.caption, text, QMessageBox::NoButton, parent);
            std::vector<QAbstractButton*> buttons;
            for (const QString& a : answers) buttons.push_back(box.addButton(a, QMessageBox::AcceptRole));
            // A choice with no answers returns -1 without showing anything.
            if (buttons.empty()) return -1;
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
            box.setEscapeButton(buttons.back());
            box.exec();
            const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
            // Any close without a click (Escape, or the window's close button) falls to the last
            // answer.
            return chosen == buttons.end() ? int(buttons.size()) - 1 : int(chosen - buttons.begin());
        }
    }
    return 0;
}

void reportToDialog(const QString& message) { MessageBox::showError(message); }

}  // namespace

void MessageBox::showMessage(const QString& text) { show(MessageKind::Information, text); }

void MessageBox::showError(const QString& text) { show(MessageKind::Error, text); }

bool MessageBox::question(const QString& text, DefaultAnswer defaultAnswer)
{
    // Any non-zero result, from a box or a sink, counts as Yes.
    return show(MessageKind::Question, text, nullptr, {}, defaultAnswer) != 0;
}

int MessageBox::choose(const QString& text, const QStringList& answers)
{
    return show(MessageKind::Choice, text, nullptr, answers);
}

void MessageBox::setTestSink(Sink s) { sink() = std::move(s); }

bool MessageBox::hasTestSink() { return bool(sink()); }

QString MessageBox::caption()
{
    // A display name needs a GUI application; under a plain core application the application name
    // is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QGuiApplication::applicationDisplayName();
    return QCoreApplication::applicationName();
}

MessageRecorder::MessageRecorder(bool answer) : answer_(answer), previous_(sink())
{
    // The lambda keeps this, which is safe only because the destructor puts the previous sink
    // back.
    MessageBox::setTestSink([this](const ShownMessage& m) {
        messages_.push_back(m);
        if (m.kind != MessageKind::Choice) return int(answer_);
        const int set = int(m.answers.indexOf(choice_));
        if (set >= 0) return set;
        // Example: a No recorder with no matching choice answers ["A", "B", "C"] with 2.
        return answer_ ? 0 : int(m.answers.size()) - 1;
    });
}

MessageRecorder::~MessageRecorder() { MessageBox::setTestSink(std::move(previous_)); }

QStringList MessageRecorder::texts() const
{
    QStringList l;
    for (const ShownMessage& m : messages_) l << m.text;
    return l;
}

QStringList MessageRecorder::errors() const
{
    QStringList l;
    for (const ShownMessage& m : messages_) {
        if (m.kind == MessageKind::Error) l << m.text;
    }
    return l;
}

void handleCurrentException(QObject* context)
{
    QString text;
    try {
        // Rethrows the exception being handled; outside a catch block this calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        text = vx::exceptionMessage(e);
    } catch (...) {
        text = QStringLiteral("Eroare necunoscuta");
    }
    show(MessageKind::Error, text, context);
}

void installErrorDialog(QApplication& app)
{
    Q_UNUSED(app);
    // Only the reporter is installed; app itself is not touched.
    vx::setErrorReporter(&reportToDialog);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { installErrorDialog(*this); }

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The exception is shown and the event is reported as not handled.
        handleCurrentException(receiver);
        return false;
    }
}

}  // namespace vx::ui
