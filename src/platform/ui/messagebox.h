#pragma once
// Message boxes and the default error dialog.
//
// Every box of the program goes through MessageBox, so that a test can record
// the texts instead of showing modal windows (setTestSink / MessageRecorder).
//
// Exceptions must not unwind through Qt's event loop. Handlers connected with
// connectGuarded() (or wrapped with guarded()) catch them and show the message
// in the default error dialog; vx::ui::Application catches whatever still
// reaches the event loop as a last resort.
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace vx::ui {

enum class MessageKind { Information, Error, Question, Choice };
// The answer of a question that the Enter key gives.
enum class DefaultAnswer { Yes, No };

struct ShownMessage {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    QStringList answers;                               // the buttons of a choice
    DefaultAnswer defaultAnswer = DefaultAnswer::Yes;  // questions only
};

class MessageBox {
public:
    // A plain information box; the caption is the application's name.
    static void showMessage(const QString& text);
    // The default error dialog (critical icon, application name as caption).
    static void showError(const QString& text);
    // A Yes/No question; true for Yes.
    static bool question(const QString& text, DefaultAnswer defaultAnswer = DefaultAnswer::Yes);
    // A question with one button per answer; returns the index of the answer
    // chosen. Closing the box otherwise (Escape) chooses the last answer.
    static int choose(const QString& text, const QStringList& answers);

    // While a sink is set, boxes are handed to it instead of being shown; its
    // result answers questions (non-zero for Yes) and choices (the index of
    // the answer). An empty sink restores the real boxes.
    using Sink = std::function<int(const ShownMessage&)>;
    static void setTestSink(Sink sink);
    static bool hasTestSink();

    // The caption of every box: the application's display name.
    static QString caption();
};

// Records the boxes shown during its lifetime (tests); questions get answer(),
// choices the answer set with setChoice (else the first answer for a Yes
// recorder, the last for a No one).
class MessageRecorder {
public:
    explicit MessageRecorder(bool answer = true);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<ShownMessage>& messages() const { return messages_; }
    QStringList texts() const;
    QStringList errors() const;  // texts of the error dialogs only
    void clear() { messages_.clear(); }
    void setAnswer(bool answer) { answer_ = answer; }
    void setChoice(const QString& answer) { choice_ = answer; }

private:
    std::vector<ShownMessage> messages_;
    bool answer_;
    QString choice_;
    MessageBox::Sink previous_;
};

// Shows the error dialog for the exception being handled; call it only inside
// a catch block. `context` (optional) is a widget of the window the dialog
// belongs to.
void handleCurrentException(QObject* context = nullptr);

// Makes the default error dialog the place where exceptions escaping event
// handlers end (vx::reportError, vx::guard, guarded handlers, and the event
// loop when `app` is a vx::ui::Application).
void installErrorDialog(QApplication& app);

// A handler whose exceptions are shown in the error dialog instead of leaving
// it. It takes as many of a signal's arguments as the handler accepts.
template <typename F>
class Guarded {
public:
    Guarded(QObject* context, F fn) : ctx_(context), fn_(std::move(fn)) {}

    template <typename... Args>
    requires std::is_invocable_v<F&, Args...>
    void operator()(Args&&... args)
    {
        try {
            std::invoke(fn_, std::forward<Args>(args)...);
        } catch (...) {
            handleCurrentException(ctx_.data());
        }
    }

private:
    QPointer<QObject> ctx_;
    F fn_;
};

template <typename F>
Guarded<F> guarded(QObject* context, F fn)
{
    return Guarded<F>(context, std::move(fn));
}

// QObject::connect of a handler wrapped with guarded(); the handler runs in
// `context` and is dropped with it.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, F fn)
{
    return QObject::connect(sender, signal, context, guarded(context, std::move(fn)));
}

// The program's application object: an exception that still reaches the
// event loop is shown in the error dialog instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vx::ui
