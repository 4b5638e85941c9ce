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

}  // namespace vx
