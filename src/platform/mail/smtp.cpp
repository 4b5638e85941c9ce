/*
 * Sends one mail message over SMTP through libcurl's easy interface. send turns the destination
 * list into envelope recipients, builds the header lines with display names encoded or quoted and
 * addresses checked so that nothing can be added to an SMTP command or header, then builds a MIME
 * body of UTF-8 text plus an optional attachment read from disk during the transfer. The
 * connection's TLS follows effectiveTlsMode, with peer and host verification and an optional extra
 * CA file added to the default bundle. A debug callback records whether MAIL FROM went out and the
 * server's last reply, so a failure becomes an SmtpError marked Opened or NotOpened that carries
 * the server's 4xx or 5xx line.
 */
#include "platform/mail/smtp.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <memory>

namespace vx::mail {

namespace {

void globalInit()
{
    // curl_global_init runs once per process through the function-local static's one-time
    // initialization; its result is not checked here, so a failed init shows only when a handle or
    // transfer fails later.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

// One deleter for the three libcurl object kinds; unique_ptr picks the matching free function by
// overload.
struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// What the exchange went through, gathered from libcurl's protocol trace.
struct Trace {
    bool sessionReady = false;  // MAIL FROM was sent: greeting, TLS and login passed
    QByteArray lastReply;       // the server's last reply line
};

// libcurl calls this for each trace item because VERBOSE is set, and it must return 0. HEADER_OUT
// items are the commands sent and HEADER_IN items are the server's reply lines, so lastReply ends
// as the last nonempty reply received.
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* trace = static_cast<Trace*>(user);
    const QByteArray text(data, qsizetype(size));
    // MAIL FROM is sent only after the greeting, STARTTLS and login have passed, so seeing it
    // means the server accepted the session.
    if (type == CURLINFO_HEADER_OUT && text.startsWith("MAIL FROM"))
        trace->sessionReady = true;
    else if (type == CURLINFO_HEADER_IN) {
        const QByteArray line = text.trimmed();
        if (!line.isEmpty())
            trace->lastReply = line;
    }
    return 0;
}

// Returns libcurl's default CA file (CURLINFO_CAINFO), a newline, then the extra file, so the
// extra certificates add to the default ones rather than replace them. An unreadable default adds
// nothing; an unreadable extra file throws before any connection is made.
QByteArray caBundle(CURL* curl, const QString& extraFile)
{
    QFile extra(extraFile);
    if (!extra.open(QIODevice::ReadOnly))
        throw SmtpError(QStringLiteral("Fisierul de certificate CA \"%1\" nu poate fi citit: %2")
                            .arg(extraFile, extra.errorString()),
                        SmtpError::Session::NotOpened);
    QByteArray bundle;
    char* defaultFile = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &defaultFile) == CURLE_OK && defaultFile) {
        QFile sys(QString::fromLocal8Bit(defaultFile));
        if (sys.open(QIODevice::ReadOnly))
            bundle = sys.readAll() + '\n';
    }
    return bundle + extra.readAll();
}

// Every setup failure is reported as NotOpened, since nothing has reached the server yet.
void check(CURLcode rc, const char* what)
{
    if (rc != CURLE_OK)
        throw SmtpError(
            QStringLiteral("libcurl: %1: %2").arg(QLatin1String(what), QLatin1String(curl_easy_strerror(rc))),
            SmtpError::Session::NotOpened);
}

// An address as it goes into MAIL FROM / RCPT TO: no blanks, controls or
// angle brackets, so that nothing can be added to the SMTP command.
QByteArray envelopeAddress(const QString& address)
{
    // Rejects whitespace, control characters, DEL and angle brackets; for example "a@b>\r\nRCPT
    // TO:<x@y" fails on the '>' and on the CR.
    static const QRegularExpression bad(R"([\s<>\x00-\x1f\x7f])");
    if (bad.match(address).hasMatch())
        throw SmtpError(QStringLiteral("Adresa de e-mail nu este valida: %1").arg(address),
                        SmtpError::Session::NotOpened);
    return "<" + address.toUtf8() + ">";
}

QString bareAddress(const QString& item)
{
    const QString t = item.trimmed();
    const int open = t.lastIndexOf('<');
    const int close = t.lastIndexOf('>');
    if (open >= 0 && close > open)
        return t.mid(open + 1, close - open - 1).trimmed();
    return t;
}

// Only printable ASCII, 0x20 to 0x7e, counts; any control or non-ASCII character sends the text to
// encoded words.
bool isPlainAscii(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// A display name as it goes into a header: encoded words when it is not
// plain ASCII, a quoted string when it holds characters that separate
// addresses or start a comment, as written otherwise.
QByteArray encodeDisplayName(const QString& name)
{
    // Tabs and line breaks become one space so that a name cannot split the header line.
    QString flat = name;
    flat.replace(QRegularExpression("[\\r\\n\\t]+"), " ");
    if (!isPlainAscii(flat))
        return encodeHeaderText(flat);
    QString inner = flat;
    // A name already in quotes is unquoted and unescaped first, so quoting it again below does not
    // double the escapes: "\"Doe, J\"" becomes Doe, J and then "\"Doe, J\"" again.
    if (inner.size() >= 2 && inner.startsWith('"') && inner.endsWith('"'))
        inner = inner.mid(1, inner.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
    // The characters that are special in an address phrase; a name holding any of them, such as
    // the comma in Doe, J, is quoted so that it is not read as two addresses.
    static const QRegularExpression specials(R"([()<>\[\]:;@\\,."])");
    if (!specials.match(inner).hasMatch())
        return inner.toUtf8();
    // Backslashes are escaped before quotes, so the backslashes added for the quotes are not
    // doubled.
    inner.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + inner.toUtf8() + '"';
}

// One mailbox of a header, "Name <a@b>" or "a@b": the name encoded or quoted
// when it needs to be, the address checked like an envelope address, so that
// nothing else can follow it in the header.
QByteArray encodeMailbox(const QString& item)
{
    const QString t = item.trimmed();
    const int open = t.lastIndexOf('<');
    // Only an item ending in '>' is split into name and address; the last '<' is used, so a '<'
    // inside the name stays in the name.
    if (open >= 0 && t.endsWith('>')) {
        const QByteArray address = envelopeAddress(t.mid(open + 1, t.size() - open - 2).trimmed());
        const QString name = t.left(open).trimmed();
        return name.isEmpty() ? address : encodeDisplayName(name) + " " + address;
    }
    // A bare address goes through the same check and loses the brackets that envelopeAddress
    // added.
    return envelopeAddress(t).mid(1).chopped(1);
}

QString hostForUrl(const QString& host)
{
    // Letters, digits and . _ : [ ] - only, so the host cannot change the URL's scheme, port or
    // path.
    static const QRegularExpression ok(R"(^[A-Za-z0-9._:\[\]-]+$)");
    if (!ok.match(host).hasMatch())
        throw SmtpError(QStringLiteral("Numele serverului SMTP nu este valid: %1").arg(host),
                        SmtpError::Session::NotOpened);
    // An IPv6 literal such as ::1 becomes [::1], so the colon before the port stays unambiguous.
    if (host.contains(':') && !host.startsWith('['))
        return '[' + host + ']';
    return host;
}

QByteArray rfc2822Date(const QDateTime& now)
{
    // The offset in minutes is split into hours and minutes: 7200 seconds gives 120 and "+0200",
    // -12600 gives -210 and "-0330". QLocale::c() keeps English day and month names whatever the
    // user's locale.
    const int off = now.offsetFromUtc() / 60;
    return QLocale::c().toString(now, "ddd, dd MMM yyyy HH:mm:ss ").toUtf8() + (off < 0 ? "-" : "+") +
           QByteArray::number(qAbs(off) / 60).rightJustified(2, '0') +
           QByteArray::number(qAbs(off) % 60).rightJustified(2, '0');
}

}  // namespace

namespace {

// The items of an address list as written, for the To header: split on ',',
// ';' and line breaks outside quotes and angle brackets.
QStringList addressItems(const QString& list)
{
    QStringList out;
    QString current;
    bool quoted = false;
    // The depth of open angle brackets; a '>' with no open '<' is ignored.
    int angle = 0;
    for (QChar c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++angle;
        else if (!quoted && c == '>' && angle > 0)
            --angle;
        // A separator ends the current item only outside quotes and brackets: "\"Doe; J\" <j@x>,
        // k@y" gives two items, the quotes and brackets kept in them.
        if (!quoted && angle == 0 && (c == ',' || c == ';' || c == '\n' || c == '\r')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

}  // namespace

// Each item is reduced to its bare address and empty ones are dropped, so "a@x;;b@y" gives two
// addresses.
QStringList parseAddressList(const QString& list)
{
    QStringList out;
    for (const QString& item : addressItems(list))
        if (const QString a = bareAddress(item); !a.isEmpty())
            out << a;
    return out;
}

// Plain ASCII is returned as it is; other text becomes Base64 encoded words joined by CRLF and a
// space, which folds the header line.
QByteArray encodeHeaderText(const QString& text)
{
    QString flat = text;
    flat.replace(QRegularExpression("[\\r\\n\\t]+"), " ");
    if (isPlainAscii(flat))
        return flat.toUtf8();
    // Encoded words of at most 45 bytes of UTF-8 each (60 base64 characters),
    // never splitting a character.
    QByteArray out;
    QByteArray chunk;
    auto flushChunk = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < flat.size(); ++i) {
        QString ch = flat.at(i);
        // A surrogate pair is taken whole, so its four UTF-8 bytes stay in one word. With two-byte
        // letters, 22 fill 44 bytes and the 23rd would make 46, over 45, so a new word starts
        // there.
        if (flat.at(i).isHighSurrogate() && i + 1 < flat.size())
            ch += flat.at(++i);
        const QByteArray bytes = ch.toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flushChunk();
        chunk += bytes;
    }
    flushChunk();
    return out;
}

// With requireTls_ and no TLS chosen, STARTTLS is used; a mode chosen explicitly is kept.
TlsMode SmtpClient::effectiveTlsMode() const
{
    return tls_ == TlsMode::None && requireTls_ ? TlsMode::Explicit : tls_;
}

// Implicit TLS uses the smtps scheme, TLS from the first byte; the other modes use smtp, where
// STARTTLS is set by CURLOPT_USE_SSL in send.
QString SmtpClient::url() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(effectiveTlsMode() == TlsMode::Implicit ? "smtps" : "smtp", hostForUrl(host_))
        .arg(port_);
}

namespace {

// An attached file, read as libcurl asks for its bytes; why it could not be
// read is kept for the error.
struct AttachmentReader {
    QFile file;
    QString error = {};

    // libcurl's read callback. The file is opened on the first call, so a missing file shows only
    // during the transfer, and its reason is kept for send's error text. Returning 0 at end of
    // file ends the part.
    static size_t read(char* buffer, size_t size, size_t items, void* arg)
    {
        auto* self = static_cast<AttachmentReader*>(arg);
        if (!self->file.isOpen() && !self->file.open(QIODevice::ReadOnly)) {
            self->error = self->file.errorString();
            return CURL_READFUNC_ABORT;
        }
        const qint64 n = self->file.read(buffer, qint64(size * items));
        if (n < 0) {
            self->error = self->file.errorString();
            return CURL_READFUNC_ABORT;
        }
        return size_t(n);
    }

    // Only seeks from the start are served; libcurl may rewind the part to read it again.
    static int seek(void* arg, curl_off_t offset, int origin)
    {
        auto* self = static_cast<AttachmentReader*>(arg);
        if (origin != SEEK_SET || (!self->file.isOpen() && !self->file.open(QIODevice::ReadOnly)))
            return CURL_SEEKFUNC_CANTSEEK;
        return self->file.seek(offset) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }
};

}  // namespace

void SmtpClient::send(const MailMessage& message)
{
    globalInit();
    // These bare addresses go to RCPT TO; the To header below is built from the raw items so that
    // display names stay in it.
    const QStringList recipients = parseAddressList(message.destination);
    if (recipients.isEmpty())
        throw SmtpError(QStringLiteral("Nu exista nicio adresa de destinatar in \"%1\"").arg(message.destination),
                        SmtpError::Session::NotOpened);
    const QByteArray from = envelopeAddress(bareAddress(message.from));
    std::unique_ptr<curl_slist, CurlDeleter> rcpt;
    for (const QString& r : recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), envelopeAddress(r).constData()));
    const QByteArray urlText = url().toUtf8();

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw SmtpError("libcurl: cannot create a handle", SmtpError::Session::NotOpened);
    CURL* c = handle.get();

    // Message headers.
    QStringList toItems = addressItems(message.destination);
    QByteArray toHeader = "To: ";
    for (int i = 0; i < toItems.size(); ++i)
        toHeader += (i ? ",\r\n " : "") + encodeMailbox(toItems[i]);
    const QByteArray headerLines[] = {
        "Date: " + rfc2822Date(QDateTime::currentDateTime()),
        "From: " + encodeMailbox(message.from),
        toHeader,
        "Subject: " + encodeHeaderText(message.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@vorbalix>",
        "MIME-Version: 1.0",
    };
    std::unique_ptr<curl_slist, CurlDeleter> headers;
    for (const QByteArray& h : headerLines) {
        // Every header value above is folded or encoded: no bare line break.
        headers.reset(curl_slist_append(headers.release(), h.constData()));
    }

    // Body and attachment.
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(c));
    QByteArray body = message.body.toUtf8();
    // Any mix of CRLF, CR and LF line ends is brought to LF and then to CRLF: "a\r\nb\rc" becomes
    // "a\r\nb\r\nc".
    body.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    curl_mimepart* text = curl_mime_addpart(mime.get());
    check(curl_mime_data(text, body.constData(), size_t(body.size())), "mime data");
    check(curl_mime_type(text, "text/plain; charset=UTF-8"), "mime type");
    check(curl_mime_encoder(text, "quoted-printable"), "mime encoder");
    // The attachment is read while the message is sent, after the session
    // has opened; a file that cannot be read ends the exchange naming it.
    AttachmentReader attachment{.file = QFile(message.attachment)};
    if (!message.attachment.isEmpty()) {
        curl_mimepart* file = curl_mime_addpart(mime.get());
        check(curl_mime_data_cb(file, -1, AttachmentReader::read, AttachmentReader::seek, nullptr, &attachment),
              "mime file");
        check(curl_mime_filename(file, encodeHeaderText(QFileInfo(message.attachment).fileName()).constData()),
              "mime file name");
        check(curl_mime_type(file, "application/octet-stream"), "mime type");
        check(curl_mime_encoder(file, "base64"), "mime encoder");
    }

    Trace trace;
    // libcurl keeps the pointer to errbuf, and with CURL_BLOB_NOCOPY to bundle's bytes, so both
    // must live until curl_easy_perform returns.
    char errbuf[CURL_ERROR_SIZE] = {0};
    QByteArray bundle;
    check(curl_easy_setopt(c, CURLOPT_URL, urlText.constData()), "URL");
    // The handle may speak only SMTP and SMTPS.
    check(curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps"), "PROTOCOLS");
    // Explicit TLS is required: without the server's STARTTLS nothing, the
    // login included, is sent.
    check(curl_easy_setopt(c, CURLOPT_USE_SSL,
                           long(effectiveTlsMode() == TlsMode::Explicit ? CURLUSESSL_ALL : CURLUSESSL_NONE)),
          "USE_SSL");
    // The peer certificate and host name are verified, and TLS older than 1.2 is refused.
    check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L), "SSL_VERIFYPEER");
    check(curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L), "SSL_VERIFYHOST");
    check(curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)), "SSLVERSION");
    if (!caFile_.isEmpty()) {
        bundle = caBundle(c, caFile_);
        curl_blob blob{bundle.data(), size_t(bundle.size()), CURL_BLOB_NOCOPY};
        check(curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob), "CAINFO_BLOB");
    }
    const QByteArray user = user_.toUtf8();
    const QByteArray password = password_.toUtf8();
    // Credentials are set only when either is given, so an empty pair sends no login.
    if (!user.isEmpty() || !password.isEmpty()) {
        check(curl_easy_setopt(c, CURLOPT_USERNAME, user.constData()), "USERNAME");
        check(curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData()), "PASSWORD");
    }
    check(curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData()), "MAIL_FROM");
    check(curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get()), "MAIL_RCPT");
    check(curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()), "HEADERS");
    check(curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get()), "MIMEPOST");
    // UPLOAD together with MIMEPOST makes libcurl send the MIME message as the mail data.
    check(curl_easy_setopt(c, CURLOPT_UPLOAD, 1L), "UPLOAD");
    check(curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs_)), "CONNECTTIMEOUT");
    check(curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs_)), "TIMEOUT");
    // libcurl uses no signals for its timeouts, as multithreaded use of it requires.
    check(curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L), "NOSIGNAL");
    check(curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf), "ERRORBUFFER");
    check(curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, onDebug), "DEBUGFUNCTION");
    check(curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trace), "DEBUGDATA");
    check(curl_easy_setopt(c, CURLOPT_VERBOSE, 1L), "VERBOSE");

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return;
    // libcurl's detailed buffer is preferred to the code's generic text; an attachment read
    // failure replaces both, since it names the cause.
    QString text_ = QString::fromUtf8(errbuf).trimmed();
    if (text_.isEmpty())
        text_ = QString::fromUtf8(curl_easy_strerror(rc));
    if (!attachment.error.isEmpty())
        text_ = QStringLiteral("Atasamentul \"%1\" nu poate fi citit: %2").arg(message.attachment, attachment.error);
    const QByteArray reply = trace.lastReply;
    // A 4xx or 5xx reply from the server is appended unless the text already contains it.
    if (!reply.isEmpty() && (reply.startsWith('4') || reply.startsWith('5')) && !text_.contains(reply))
        text_ += " (" + QString::fromUtf8(reply) + ")";
    // Opened means MAIL FROM was sent, so the server had accepted the session and the failure
    // concerns the message or its recipients.
    throw SmtpError(text_, trace.sessionReady ? SmtpError::Session::Opened : SmtpError::Session::NotOpened);
}

}  // namespace vx::mail
