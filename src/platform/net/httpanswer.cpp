// Reading an answer: its head line by line, its header values and its body
// as text.
#include <QStringDecoder>

#include "platform/net/http.h"

namespace vx::net {

// Scans in order and returns the first match only, so for a name sent twice the later values are
// not seen; a missing name gives nullopt rather than an empty string.
std::optional<QString> headerValue(const HttpHeaders& headers, const QString& name)
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return std::nullopt;
}

bool answerLostAtGateway(int status) { return status == 502 || status == 504; }

QString HttpResponse::statusLine() const
{
    QString line = protocol + QLatin1Char(' ') + QString::number(status);
    // With no reason phrase the line ends after the number, e.g. protocol "HTTP/2" and status 200
    // give "HTTP/2 200" with no trailing blank.
    if (!statusText.isEmpty()) line += QLatin1Char(' ') + statusText;
    return line;
}

QString charsetOf(const QString& contentType)
{
    const QStringList parts = contentType.split(QLatin1Char(';'));
    // Part 0 is the media type and is skipped; e.g. "text/xml; Charset=\"utf-8\"" splits into
    // "text/xml" and " Charset=\"utf-8\"", and the second gives utf-8 with the quotes removed.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // A part with no '=' or an empty name (eq 0) is passed over, and so is any other
        // parameter; the first charset found is returned.
        if (eq <= 0 || p.left(eq).trimmed().compare(QLatin1String("charset"), Qt::CaseInsensitive) != 0) continue;
        QString v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2).trimmed();
        return v;
    }
    return {};
}

QString decodeText(const QByteArray& bytes, const QString& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder dec(charset.toLatin1().constData());
        // A charset name Qt does not know gives an invalid decoder, and the bytes are then read as
        // UTF-8 below.
        if (dec.isValid()) return dec.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    return utf8.decode(bytes);
}

QString decodeBody(const HttpResponse& response) { return decodeText(response.body, charsetOf(response.contentType)); }

namespace {

// Header text as sent: UTF-8 when it is valid, otherwise Latin-1.
QString headerText(const QByteArray& raw)
{
    // Stateless: each line is decoded on its own, so hasError reflects only these bytes; if they
    // are not valid UTF-8 they are reread as Latin-1, which never fails.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = dec.decode(raw);
    return dec.hasError() ? QString::fromLatin1(raw) : s;
}

}  // namespace

void readHeadLine(HttpResponse& r, const QByteArray& line)
{
    // E.g. "HTTP/1.1 503 Service Unavailable" gives protocol "HTTP/1.1", status 503 and text
    // "Service Unavailable". A status that is not a number becomes 0 through toInt.
    if (line.startsWith("HTTP/")) {
        r.headers.clear();
        r.body.clear();
        r.contentType.clear();
        const qsizetype sp1 = line.indexOf(' ');
        r.protocol = QString::fromLatin1(line.left(sp1 < 0 ? line.size() : sp1));
        const QByteArray rest = sp1 < 0 ? QByteArray() : line.mid(sp1 + 1);
        const qsizetype sp2 = rest.indexOf(' ');
        r.status = rest.left(sp2 < 0 ? rest.size() : sp2).toInt();
        r.statusText = sp2 < 0 ? QString() : headerText(rest.mid(sp2 + 1).trimmed());
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QString name = QString::fromLatin1(line.left(colon).trimmed());
        const QString value = headerText(line.mid(colon + 1).trimmed());
        r.headers.append({name, value});
        if (name.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0) r.contentType = value;
    }
}

}  // namespace vx::net
