// The current time of Bucharest from the public time services.
#include <QLocale>
#include <QRegularExpression>

#include "anaf/anafanswer.h"
#include "anaf/fprocanaf.h"
#include "platform/core/busy.h"
#include "platform/core/settings.h"
#include "platform/ui/messagebox.h"

// ---------------------------------------------------------------------------
// Time services

std::optional<QDateTime> TfProcAnaf::isoToUtc(const QString& text)
{
    static const QRegularExpression re(
        "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?(Z|[+-]\\d{2}(?::?\\d{2})?)?$");
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int ms = m.captured(7).isEmpty() ? 0 : (m.captured(7) + "00").left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    QDateTime v(d, t, Qt::UTC);
    const QString zone = m.captured(8);
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        const int sign = zone.startsWith('-') ? -1 : 1;
        const QString hm = zone.mid(1).remove(':');
        const int minutes = hm.left(2).toInt() * 60 + (hm.size() > 2 ? hm.mid(2, 2).toInt() : 0);
        v = v.addSecs(-sign * qint64(minutes) * 60);
    }
    return v;
}

void TfProcAnaf::getDateTime(const QString& url, const char* member, QDateTime& pDateTime, ShowTime show)
{
    vx::BusyCursor busy;
    RestCall call;
    call.baseUrl = url;
    call.accept = "application/json";  // whatever an earlier call on these components admitted
    vx::net::RestResponse& r = execRest(*RESTRequest1, call);
    if (r.statusCode() != 200)
        return;
    const std::optional<vx::anaf::JsonValue> j = vx::anaf::readJson(r.content().toStdString());
    const vx::anaf::JsonValue* v = j ? j->member(member) : nullptr;
    if (!v || !v->isString())
        return;
    const QString text = v->asText();
    if (text.isEmpty())
        return;
    if (const std::optional<QDateTime> v = isoToUtc(text))
        pDateTime = *v;
    if (show == ShowTime::InMessageBox) {
        // The long time format names a zone: the value's own, not the workstation's.
        const QLocale locale;
        vx::ui::MessageBox::showMessage(
            "worldtimeapi = " +
            locale.toString(pDateTime, locale.dateFormat(QLocale::ShortFormat) + ' ' +
                                           locale.timeFormat(QLocale::LongFormat)));
    }
}

void TfProcAnaf::GetDateTime_Timeapi(QDateTime& pDateTime)
{
    getDateTime(vx::Settings::value("anaf/timeApiBaseUrl", "https://timeapi.io") +
                    "/api/Time/current/zone?timeZone=Europe/Bucharest",
                "dateTime", pDateTime, ShowTime::No);
}

void TfProcAnaf::GetDateTime_Worldtimeapi(QDateTime& pDateTime)
{
    getDateTime(
        vx::Settings::value("anaf/worldTimeApiBaseUrl", "http://worldtimeapi.org") + "/api/timezone/Europe/Bucharest",
        "datetime", pDateTime, ShowTime::InMessageBox);
}
