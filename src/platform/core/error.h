#pragma once
// The one exception type of the program: it carries the message the user
// sees, as the default error dialog shows it.
#include <QString>
#include <exception>
#include <string>

namespace vx {

class Error : public std::exception {
public:
    explicit Error(QString message) : msg_(std::move(message)), utf8_(msg_.toStdString()) {}
    const QString& message() const noexcept { return msg_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString msg_;
    std::string utf8_;
};

// The message of any exception, as the error dialog shows it.
QString exceptionMessage(const std::exception& e);

// Converts a decimal integer text as the runtime does: optional blanks before
// it and a sign; anything else raises "'<text>' is not a valid integer value".
int strToInt(const QString& text);

// Where an exception that escapes an event handler ends: the default error
// dialog (installed by the user-interface layer) or, before that, the log.
using ErrorReporter = void (*)(const QString& message);
void setErrorReporter(ErrorReporter reporter);
void reportError(const QString& message);

// Runs an event handler; an exception it raises is reported, not propagated.
template <typename F>
void guard(F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        reportError(exceptionMessage(e));
    }
}

}  // namespace vx
