#include "anaf/anafjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include "anaf/anafjson.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"

namespace vx::anaf::journal {
namespace {

using Kind = JsonValue::Kind;

JsonValue valueOf(Kind kind, const std::string& text = {})
{
    JsonValue v;
    v.kind = kind;
    v.text = text;
    return v;
}
QString textOf(const JsonValue& o, const char* name)
{
    const JsonValue* v = o.member(name);
    return v && v->isString() ? QString::fromStdString(v->text) : QString();
}

JsonValue toJson(const JournalEntry& e)
{
    JsonValue o = valueOf(Kind::Object);
    auto put = [&](const char* name, const QString& v) {
        o.members.push_back({name, valueOf(Kind::String, v.toStdString())});
    };
    put("id", e.id);
    put("baza_date", e.database);
    put("action", e.action);
    put("data_doc", e.dataDoc.toString(Qt::ISODate));
    put("tip_doc", e.tipDoc);
    put("nr_doc", e.nrDoc);
    put("scv", QString::number(e.scv));
    put("uit", e.uit);
    put("xml", e.xml);
    put("data_modificare", e.dataModificare.isValid() ? e.dataModificare.toString(Qt::ISODateWithMs) : QString());
    put("nr_vehicul", e.nrVehicul);
    put("nr_remorca_1", e.nrRemorca1);
    put("nr_remorca_2", e.nrRemorca2);
    put("observatii", e.observatii);
    put("raspuns", e.body);
    return o;
}

JournalEntry fromJson(const JsonValue& o)
{
    JournalEntry e;
    e.id = textOf(o, "id");
    e.database = textOf(o, "baza_date");
    e.action = textOf(o, "action");
    e.dataDoc = QDate::fromString(textOf(o, "data_doc"), Qt::ISODate);
    e.tipDoc = textOf(o, "tip_doc");
    e.nrDoc = textOf(o, "nr_doc");
    e.scv = textOf(o, "scv").toInt();
    e.uit = textOf(o, "uit");
    e.xml = textOf(o, "xml");
    const QString modif = textOf(o, "data_modificare");
    if (!modif.isEmpty()) {
        e.dataModificare = QDateTime::fromString(modif, Qt::ISODateWithMs);
        e.dataModificare.setTimeSpec(Qt::UTC);
    }
    e.nrVehicul = textOf(o, "nr_vehicul");
    e.nrRemorca1 = textOf(o, "nr_remorca_1");
    e.nrRemorca2 = textOf(o, "nr_remorca_2");
    e.observatii = textOf(o, "observatii");
    e.body = textOf(o, "raspuns");
    return e;
}

void write(const QList<JournalEntry>& all)
{
    const QString path = filePath();
    if (all.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw Error(QStringLiteral("Jurnalul raspunsurilor ANAF %1 nu poate fi sters").arg(path));
        return;
    }
    JsonValue list = valueOf(Kind::Array);
    for (const JournalEntry& e : all)
        list.elements.push_back(toJson(e));
    const std::string bytes = list.json();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
        !f.commit())
        throw Error(QStringLiteral("Jurnalul raspunsurilor ANAF %1 nu poate fi scris: %2").arg(path, f.errorString()));
}

}  // namespace

QString filePath()
{
    const QFileInfo settings(vx::Settings::filePath());
    return settings.dir().filePath(settings.completeBaseName() + ".jurnal-anaf.json");
}

QList<JournalEntry> entries()
{
    QFile f(filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const std::optional<JsonValue> list = readJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    QList<JournalEntry> out;
    if (list)
        for (const JsonValue& o : list->elements)
            out << fromJson(o);
    return out;
}

QString add(JournalEntry entry)
{
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QList<JournalEntry> all = entries();
    all << entry;
    write(all);
    return entry.id;
}

void remove(const QString& id)
{
    QList<JournalEntry> all = entries();
    const qsizetype before = all.size();
    all.removeIf([&](const JournalEntry& e) { return e.id == id; });
    if (all.size() != before)
        write(all);
}

}  // namespace vx::anaf::journal
