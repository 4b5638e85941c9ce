// The current time of Bucharest from the public time services.
#include <QLocale>

#include "anaf/anaflog.h"
#include "anaf/fprocanaf.h"
#include "anaf/timeanswer.h"
#include "platform/core/busy.h"
#include "platform/core/settings.h"

// ---------------------------------------------------------------------------
// Time services

void TfProcAnaf::getDateTime(const QString& url, const char* member, QDateTime& pDateTime, ShowTime show)
{
    // Shared by both time services: the whole request is in url, and member names the JSON string
    // that holds the Bucharest time in that service's answer.
    vx::BusyCursor busy;
    RestCall call;
    call.baseUrl = url;
    call.accept = "application/json";  // whatever an earlier call on these components admitted
    vx::net::RestResponse& r = execRest(*RESTRequest1, call);
    // Any status other than 200 returns quietly, leaving pDateTime as the caller passed it and
    // showing no message.
    if (r.statusCode() != 200)
        return;
    const std::optional<QString> text = vx::anaf::timeAnswerText(r.content(), member);
    if (!text) return;
    // A text that isoToUtc cannot read also leaves pDateTime unchanged, yet the message below
    // still shows whatever pDateTime holds.
    if (const std::optional<QDateTime> v = vx::anaf::isoToUtc(*text)) pDateTime = *v;
    if (show == ShowTime::InMessageBox) {
        // The long time format names a zone: the value's own, not the workstation's.
        const QLocale locale;
        const QString text =
            "worldtimeapi = " + locale.toString(pDateTime, locale.dateFormat(QLocale::ShortFormat) + ' ' +
                                                               locale.timeFormat(QLocale::LongFormat));
        if (inform)
            inform(text);
        else
            qCInfo(lcAnaf, "%s", qPrintable(text));
    }
}

void TfProcAnaf::GetDateTime_Timeapi(QDateTime& pDateTime)
{
    // timeapi.io names its member "dateTime" and is never shown to the user. Its base URL can be
    // overridden in settings under anaf/timeApiBaseUrl.
    getDateTime(vx::Settings::value("anaf/timeApiBaseUrl", "https://timeapi.io") +
                    "/api/Time/current/zone?timeZone=Europe/Bucharest",
                "dateTime", pDateTime, ShowTime::No);
}

void TfProcAnaf::GetDateTime_Worldtimeapi(QDateTime& pDateTime)
{
    // worldtimeapi names its member "datetime" in lower case, and its result is also shown,
    // through inform or the log.
    getDateTime(
        vx::Settings::value("anaf/worldTimeApiBaseUrl", "http://worldtimeapi.org") + "/api/timezone/Europe/Bucharest",
        "datetime", pDateTime, ShowTime::InMessageBox);
}
