#pragma once
// The local journal of ANAF's answers to the actions that ANAF can accept
// (upload, deletion, confirmation, vehicle change). An answer is written here
// as soon as it arrives, before anything else can fail, and dropped once the
// action log holds it; so a UIT that ANAF issued is never lost to a failing
// database. The journal is a small JSON file beside the settings file.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vx::anaf {

struct JournalEntry {
    QString id = {};      // unique within the journal
    QString database = {};  // the company database whose action log it belongs to
    QString action = {};  // "upload", "delete", "confirm", "vehicle"
    QDate dataDoc = {};
    QString tipDoc = {}, nrDoc = {};
    int scv = 0;
    QString uit = {};  // the UIT the action was sent with
    QString xml = {};  // the document sent
    QDateTime dataModificare = {};
    QString nrVehicul = {}, nrRemorca1 = {}, nrRemorca2 = {}, observatii = {};
    QString body = {};  // ANAF's answer
};

namespace journal {

QString filePath();
// Each raises when the file cannot be written.
QString add(JournalEntry entry);  // the entry's new id
void remove(const QString& id);
// What the file holds; an unreadable file reads as empty.
QList<JournalEntry> entries();

}  // namespace journal
}  // namespace vx::anaf
