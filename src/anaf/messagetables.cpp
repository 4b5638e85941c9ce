/*
 * Turns the JSON message lists of RO e-Transport and RO e-Factura into rows of the caller's memory
 * table, reading them with the JSON helpers of anafanswer.h. The e-Transport list is checked whole
 * before the table is touched; the table is then emptied by a reopen and refilled. The e-Factura
 * list is appended to the open table, filtered message by message, and a bad message stops the run
 * after the rows already posted.
 */
#include "anaf/messagetables.h"

#include "anaf/anafanswer.h"
#include "platform/core/error.h"

namespace vx::anaf {

void etransportListToTable(const QString& strListaMesaje, vx::data::MemTable& ds)
{
    const QStringList messages = readMessageList(strListaMesaje);
    // An empty list returns before ds is closed, so the rows already in the table stay.
    if (messages.isEmpty()) return;
    // A message is never cut: a table too narrow for one is left as it was.
    const int width = ds.fieldByName("mesaje").def().size;
    // A width of zero or less skips the check. With width 500 and a second message of 600
    // characters, "nr. 2 are 600 caractere" is raised before any row changes.
    for (qsizetype i = 0; width > 0 && i < messages.size(); ++i)
        if (messages.at(i).size() > width)
            throw Error(QStringLiteral("Mesajul ANAF nr. %1 are %2 caractere, mai multe decat cele %3 ale campului "
                                       "\"mesaje\"; lista nu a fost preluata.")
                            .arg(i + 1)
                            .arg(messages.at(i).size())
                            .arg(width));
    // Closing and opening empties the memory table, so the list replaces the earlier rows instead
    // of adding to them.
    ds.close();
    ds.open();
    vx::data::Field& field = ds.fieldByName("mesaje");
    for (const QString& message : messages) {
        ds.append();
        field.setString(message);
        ds.post();
    }
}

void efacturaListToTable(const QString& strListaMesaje, const QString& pClientFurn, vx::data::MemTable& ds)
{
    const std::optional<JsonValue> read = readJson(strListaMesaje.toStdString());
    if (!read) throw Error("Lista de mesaje ANAF nu este un JSON valid: " + strListaMesaje);
    const JsonValue& root = *read;
    if (!root.isObject()) throw Error("Lista de mesaje ANAF nu este un obiect JSON: " + strListaMesaje);
    // ANAF's "eroare" member is raised first, even when "mesaje" is also present.
    if (const JsonValue* eroare = root.member("eroare")) throw Error(eroare->asText());
    if (const JsonValue* errors = root.member("Errors"); errors && !errors->elements.empty()) {
        const JsonValue& first = errors->elements.front();
        const JsonValue* message = first.member("errorMessage");
        throw Error(message ? message->asText() : first.asText());
    }
    const JsonValue* mesaje = root.member("mesaje");
    if (!mesaje || !mesaje->isArray()) throw Error("Lista de mesaje ANAF nu are membrul \"mesaje\": " + strListaMesaje);
    static const char* const kFields[] = {"data_creare", "cif", "id_solicitare", "detalii", "tip", "id"};
    if (!ds.isActive()) ds.open();
    int number = 0;
    for (const JsonValue& m : mesaje->elements) {
        // number counts every message in the list, filtered or not, so the position given in an
        // error follows ANAF's order.
        ++number;
        const JsonValue* tipValue = m.member("tip");
        const QString tip = tipValue ? tipValue->asText() : QString();
        bool take = false;
        // Any other pClientFurn, an empty one included, takes no message, so no row is added.
        if (pClientFurn == QLatin1String("Furn"))
            take = tip == QLatin1String("FACTURA PRIMITA");
        else if (pClientFurn == QLatin1String("Client"))
            take = tip != QLatin1String("FACTURA PRIMITA");
        else if (pClientFurn == QLatin1String("Toate"))
            take = true;
        if (!take) continue;
        ds.append();
        try {
            for (const char* name : kFields) {
                const JsonValue* value = m.member(name);
                if (!value) throw Error(QStringLiteral("Mesajul ANAF nu are membrul \"%1\"").arg(QLatin1String(name)));
                // A value is never cut to the caller's table: an id that lost
                // its last digits would name another message.
                try {
                    ds.fieldByName(name).setWholeString(value->asText());
                } catch (const Error& e) {
                    throw Error(QStringLiteral("Mesajul ANAF nr. %1: %2").arg(number).arg(e.message()));
                }
            }
            ds.post();
        } catch (...) {
            // Whatever fails inside a row, the half-filled append is cancelled before the error
            // passes on, so only whole messages stay posted.
            if (ds.isEditing()) ds.cancel();
            throw;
        }
    }
}

}  // namespace vx::anaf
