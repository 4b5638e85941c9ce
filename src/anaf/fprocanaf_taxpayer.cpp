// The taxpayer lookup of ANAF's public register.
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"

using vx::Error;

// ---------------------------------------------------------------------------
// Taxpayer lookup

void TfProcAnaf::GetInfAnaf(const QString& pCui, const QDate& pDataDoc, int& statusCode, QString& statusText,
                            QString& content)
{
    vx::BusyCursor busy;
    statusText.clear();
    content.clear();
    if (pCui.size() > 10)
        throw Error("cod fiscal mai mare de 10 cifre " + pCui);
    // A code of digits goes as a JSON number; anything else (a country
    // prefix, leading zeros, which a JSON number cannot have) as a JSON
    // string, so that the body stays valid JSON and the code as typed.
    static const QRegularExpression digits("^(0|[1-9][0-9]*)$");
    const QString cui = digits.match(pCui).hasMatch()
                            ? pCui
                            : QString::fromStdString(nlohmann::json(pCui.toStdString()).dump());
    const QString body = "[{\"cui\":" + cui + ", \"data\":\"" + pDataDoc.toString("yyyy-MM-dd") + "\"}]";
    NetHTTPClient1->setContentType("application/json");
    NetHTTPRequest1->setMethod("POST");
    NetHTTPRequest1->setUrl(dmCon->glUrlAnafContribuabili);
    const vx::net::HttpResponse r = NetHTTPRequest1->execute(body.toUtf8());
    statusCode = r.status;
    statusText = r.statusText;
    content = QString::fromUtf8(r.body);
}

void TfProcAnaf::GetInfDocAnaf(const QString&, const QDate&, int&, QString& statusText, QString& content)
{
    statusText.clear();
    content.clear();
}

