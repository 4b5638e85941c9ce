/*
 * Gives GoogleTest readable printers for QString and QDateTime, declared inside Qt's namespace so
 * that argument-dependent lookup finds them.
 */
#pragma once
// Readable test output for Qt values.
#include <QDateTime>
#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDateTime& d, std::ostream* os) { *os << d.toString(Qt::ISODateWithMs).toStdString(); }
QT_END_NAMESPACE
