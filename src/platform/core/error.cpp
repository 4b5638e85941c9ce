/*
 * Implements message extraction, the strict integer parser and the hook that routes reported
 * errors.
 */
#include "platform/core/error.h"

#include <QtGlobal>
#include <climits>

namespace vx {

QString exceptionMessage(const std::exception& e)
{
    // vx::Error yields its QString directly; any other exception's what() is read as UTF-8.
    if (auto* err = dynamic_cast<const Error*>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

namespace {
ErrorReporter g_reporter = nullptr;
}

// Example: " -12" skips the blank, takes the sign and returns -12. "12 " fails because the
// trailing blank leaves i short of the end. "-2147483648" passes because a negative value may
// reach INT_MAX + 1.
int strToInt(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    const int digitsStart = i;
    qint64 v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i].unicode() - '0');
        // Stopping past INT_MAX + 1 keeps qint64 from overflowing on long digit strings; i then
        // stops before the end, so the check below rejects the text.
        if (v > qint64(INT_MAX) + 1)
            break;
    }
    if (i == digitsStart || i != text.size() || (!neg && v > INT_MAX) || (neg && v > qint64(INT_MAX) + 1))
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return int(neg ? -v : v);
}

void setErrorReporter(ErrorReporter reporter) { g_reporter = reporter; }

void reportError(const QString& message)
{
    if (g_reporter)
        g_reporter(message);
    else
        qWarning("%s", qPrintable(message));
}

}  // namespace vx
