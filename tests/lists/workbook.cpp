/*
 * Reads a written xlsx back for assertions by running a Python script on it and parsing the
 * script's JSON output: an array of rows, each with an outline level and cells given as [type,
 * text, format].
 */
#include "workbook.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

QStringList Sheet::Row::texts() const
{
    QStringList out;
    // Trailing empty texts are removed after all cells are collected, so the list ends at the
    // row's last non-empty cell.
    for (const Cell& c : cells) out << c.text;
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

Sheet readWorkbook(const QString& path)
{
    QProcess p;
    p.start("/usr/bin/python3", {VX_READ_XLSX, path});
    // Waits at most 30 seconds. A non-zero exit fails the test with the script's stderr, and
    // output that is not a JSON array yields no rows.
    p.waitForFinished(30000);
    Sheet sheet;
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    for (const QJsonValue& r : rows) {
        Sheet::Row row;
        row.level = r.toObject().value("level").toInt();
        for (const QJsonValue& c : r.toObject().value("cells").toArray()) {
            const QJsonArray a = c.toArray();
            row.cells.push_back({a.at(0).toString(), a.at(1).toString(), a.at(2).toString()});
        }
        sheet.rows.push_back(row);
    }
    return sheet;
}
