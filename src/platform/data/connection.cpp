#include "platform/data/connection.h"

#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QStringList>

#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/data/convert_p.h"
#include "platform/data/result_p.h"

Q_LOGGING_CATEGORY(lcData, "vx.data", QtWarningMsg)

namespace vx::data {
namespace {

QString trimmedMessage(const char* msg) { return QString::fromUtf8(msg ? msg : "").trimmed(); }

void noticeToLog(void*, const char* message) { qCDebug(lcData).noquote() << trimmedMessage(message); }

// libpq's environment variables that would choose or change a connection
// behind the settings' back (another host or address, a service file's
// values, server options, TLS files, time zone, ...). Only the password
// sources stay: PGPASSWORD and the password file.
void dropSteeringEnvironment()
{
    static const char* const names[] = {
        "PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS",
        "PGAPPNAME", "PGSSLMODE", "PGREQUIRESSL", "PGSSLCOMPRESSION", "PGSSLCERT", "PGSSLKEY", "PGSSLCERTMODE",
        "PGSSLROOTCERT", "PGSSLCRL", "PGSSLCRLDIR", "PGSSLSNI", "PGSSLNEGOTIATION", "PGREQUIREPEER",
        "PGREQUIREAUTH", "PGCHANNELBINDING", "PGSSLMINPROTOCOLVERSION", "PGSSLMAXPROTOCOLVERSION",
        "PGMINPROTOCOLVERSION", "PGMAXPROTOCOLVERSION", "PGGSSENCMODE", "PGKRBSRVNAME", "PGGSSLIB",
        "PGGSSDELEGATION", "PGCONNECT_TIMEOUT", "PGCLIENTENCODING", "PGTARGETSESSIONATTRS", "PGLOADBALANCEHOSTS",
        "PGDATESTYLE", "PGTZ", "PGGEQO"};
    for (const char* name : names)
        if (qEnvironmentVariableIsSet(name))
            qunsetenv(name);
}

}  // namespace

// ---- Connection ----

Connection::Connection(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

Connection::~Connection() { disconnect(); }

bool Connection::isConnected() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

QString Connection::errorText(pg_conn* conn) { return trimmedMessage(conn ? PQerrorMessage(conn) : nullptr); }

QString Connection::safeText(const QString& message) const
{
    // libpq does not echo passwords; this keeps it so whatever the message.
    if (password_.size() >= 4 && message.contains(password_))
        return QString(message).replace(password_, QStringLiteral("********"));
    return message;
}

void Connection::connect()
{
    if (isConnected())
        return;
    disconnect();
    if (beforeConnect)
        beforeConnect(*this);

    std::vector<Parameter> params = parameters();
    params.push_back({"sslrootcert", sslRootCert_});
    params.push_back({"client_encoding", QStringLiteral("UTF8")});
    std::vector<QByteArray> texts;
    texts.reserve(params.size());
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : params) {
        if (value.isEmpty())
            continue;
        texts.push_back(value.toUtf8());
        keys.push_back(key);
        values.push_back(texts.back().constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);

    dropSteeringEnvironment();
    vx::BusyCursor busy;
    pg_conn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!c)
        throw vx::Error(QStringLiteral("Memorie insuficienta pentru conectarea la baza de date."));
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = safeText(errorText(c));
        PQfinish(c);
        throw vx::Error(msg);
    }
    PQsetNoticeProcessor(c, noticeToLog, nullptr);
    // Dates are read in ISO form whatever the server's default style.
    const char* style = PQparameterStatus(c, "DateStyle");
    if (!style || qstrncmp(style, "ISO", 3) != 0) {
        PGresult* r = PQexec(c, "set datestyle to ISO, YMD");
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString msg = trimmedMessage(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok) {
            PQfinish(c);
            throw vx::Error(msg);
        }
    }
    // Requests are sent and answered without blocking, so that waiting on
    // the server always has the statement limit.
    PQsetnonblocking(c, 1);
    conn_ = c;
}

std::vector<Connection::Parameter> Connection::parameters() const
{
    return {
        {"host", server_},
        {"port", QString::number(port_)},
        {"dbname", database_},
        {"user", user_},
        {"password", password_},
        {"application_name", appName_},
        {"sslmode", sslMode_.isEmpty() ? QStringLiteral("prefer") : sslMode_},
        {"connect_timeout", QString::number(connectTimeout_)},
        // A peer that stops acknowledging is given up: probes after 15 s of
        // silence, every 5 s, 3 unanswered end it; sent data unacknowledged
        // for 30 s ends it too.
        {"keepalives", QStringLiteral("1")},
        {"keepalives_idle", QStringLiteral("15")},
        {"keepalives_interval", QStringLiteral("5")},
        {"keepalives_count", QStringLiteral("3")},
        {"tcp_user_timeout", QStringLiteral("30000")},
    };
}

QString Connection::connectionString()
{
    ensureAlive();
    // libpq's quoting: single quotes around the value, backslash before a
    // quote or a backslash.
    auto quoted = [](const QString& v) {
        QString q = v;
        q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + q + QLatin1Char('\'');
    };
    QStringList parts;
    for (auto [key, value] : parameters()) {
        if (qstrcmp(key, "password") == 0)
            value = QString::fromUtf8(PQpass(conn_));  // the password libpq sent, wherever it came from
        if (!value.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + quoted(value);
    }
    return parts.join(QLatin1Char(' '));
}

void Connection::disconnect()
{
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

bool Connection::isAlive()
{
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return false;
    // An idle connection has nothing to read. What the server sent anyway is
    // read now: a notice, or its farewell and the end of the stream.
    const int fd = PQsocket(conn_);
    if (fd < 0)
        return false;
    for (int round = 0; round < 64; ++round) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            return true;
        if (!PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK)
            return false;
        PQisBusy(conn_);  // hands notices to the notice processor
        while (PGnotify* n = PQnotifies(conn_))
            PQfreemem(n);
    }
    return PQstatus(conn_) == CONNECTION_OK;
}

void Connection::ensureAlive()
{
    if (conn_ && !isAlive()) {
        qCDebug(lcData) << objectName() << "the server dropped the connection; connecting again";
        disconnect();
    }
    if (!conn_)
        connect();
}

Result Connection::exec(const QString& sql, const Params& params, Access access)
{
    const PreparedSql prepared = prepareSql(sql);
    QVariantList values;
    values.reserve(prepared.names.size());
    for (const QString& name : prepared.names)
        values << params.byName(name).value();
    return execValues(prepared.text, values, access);
}

Result Connection::execValues(const QString& sql, const QVariantList& values, Access access)
{
    ensureAlive();
    try {
        return run(sql, values, access);
    } catch (const ConnectionLost&) {
        if (access != Access::Read)
            throw;
    }
    // A read is repeated once, on a fresh connection.
    connect();
    return run(sql, values, access);
}

Result Connection::run(const QString& sql, const QVariantList& values, Access access)
{
    pg_conn* c = conn_;
    const int n = int(values.size());
    std::vector<detail::Bound> bound;
    bound.reserve(n);
    std::vector<Oid> types(n, 0);
    std::vector<const char*> ptrs(n, nullptr);
    std::vector<int> lengths(n, 0), formats(n, 0);
    for (int i = 0; i < n; ++i) {
        bound.push_back(detail::bindValue(values[i]));
        const detail::Bound& b = bound.back();
        if (b.null)
            continue;
        ptrs[i] = b.data.constData();
        lengths[i] = int(b.data.size());
        if (b.binary) {
            formats[i] = 1;
            types[i] = detail::ByteaOid;
        }
    }
    const QByteArray text = sql.toUtf8();
    vx::BusyCursor busy;
    const QDeadlineTimer deadline = statementTimeout_ > 0 ? QDeadlineTimer(qint64(statementTimeout_) * 1000)
                                                          : QDeadlineTimer(QDeadlineTimer::Forever);
    if (!PQsendQueryParams(c, text.constData(), n, types.data(), ptrs.data(), lengths.data(), formats.data(), 0))
        fail(access, errorText(c));
    // Rows are copied as they arrive, one answer of one row at a time, so
    // that the server's answer never lies in memory whole beside the copy.
    PQsetSingleRowMode(c);
    if (!sendAll(deadline))
        stopRequest(access);
    detail::ResultBuilder rows;
    QString error;
    try {
        for (;;) {
            if (!awaitAnswer(deadline))
                stopRequest(access);
            const std::unique_ptr<PGresult, void (*)(PGresult*)> answer(PQgetResult(c), PQclear);
            PGresult* r = answer.get();
            if (!r)
                break;
            const ExecStatusType status = PQresultStatus(r);
            if (!error.isEmpty()) {
                // only the rest of a failed request, read to its end
            } else if (status == PGRES_SINGLE_TUPLE) {
                rows.addRows(r);
            } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_EMPTY_QUERY) {
                rows.finish(r);
            } else {
                error = trimmedMessage(PQresultErrorMessage(r));
                if (error.isEmpty())
                    error = errorText(c);
                if (error.isEmpty())
                    error = QStringLiteral("Serverul bazei de date nu a dat niciun raspuns.");
            }
        }
    } catch (const StatementTimedOut&) {
        throw;
    } catch (...) {
        disconnect();  // the answer was not read to its end
        throw;
    }
    if (error.isEmpty() && PQstatus(c) == CONNECTION_OK)
        return rows.take();
    fail(access, error);
}

namespace {

// Waits until the socket is ready for `events` or the deadline passes: the
// events that came, 0 when the deadline passed first, -1 on a failure.
int pollUntil(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();  // -1: no deadline
        if (left == 0)
            return 0;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, left < 0 ? -1 : int(std::min<qint64>(left, 60000)));
        if (ready > 0)
            return p.revents;
        if (ready < 0 && errno != EINTR)
            return -1;
    }
}

}  // namespace

// Sends what the request left to send; false when the statement limit passed
// first. A failure to send shows in the answer.
bool Connection::sendAll(const QDeadlineTimer& deadline)
{
    while (PQflush(conn_) > 0) {
        const int ready = pollUntil(PQsocket(conn_), POLLIN | POLLOUT, deadline);
        if (ready == 0)
            return false;
        if (ready < 0 || ((ready & POLLIN) && !PQconsumeInput(conn_)))
            return true;
    }
    return true;
}

// Waits until the answer can be read without blocking; false when the
// statement limit passed first. A broken connection counts as readable: the
// answer then tells the failure.
bool Connection::awaitAnswer(const QDeadlineTimer& deadline)
{
    while (PQisBusy(conn_)) {
        const int ready = pollUntil(PQsocket(conn_), POLLIN, deadline);
        if (ready == 0)
            return false;
        if (ready < 0 || !PQconsumeInput(conn_))
            return true;
    }
    return true;
}

void Connection::fail(Access access, QString msg)
{
    if (msg.isEmpty())
        msg = errorText(conn_);
    if (msg.isEmpty())
        msg = QStringLiteral("Serverul bazei de date nu a dat niciun raspuns.");
    if (PQstatus(conn_) != CONNECTION_OK) {
        disconnect();  // the next request connects afresh
        if (access == Access::Read)
            throw ConnectionLost(safeText(QStringLiteral("Legatura cu baza de date s-a pierdut: ") + msg));
        throw ConnectionLost(safeText(QStringLiteral("Legatura cu baza de date s-a pierdut in timpul scrierii; nu se "
                                                     "stie daca modificarea a fost salvata: ") +
                                      msg));
    }
    throw vx::Error(safeText(msg));
}

void Connection::stopRequest(Access access)
{
    // The server may be stalled as a whole (a stopped process, a host gone):
    // the request to cancel the statement goes from a thread of its own, and
    // the connection is closed at once.
    if (PGcancel* cancel = PQgetCancel(conn_)) {
        std::thread([cancel] {
            char why[256];
            if (!PQcancel(cancel, why, sizeof why))
                qCDebug(lcData) << "cancelling a stopped request failed:" << trimmedMessage(why);
            PQfreeCancel(cancel);
        }).detach();
    }
    disconnect();
    qCWarning(lcData) << objectName() << "request stopped after" << statementTimeout_ << "s without an answer";
    QString msg = QStringLiteral("Serverul bazei de date nu a raspuns in %1 s (limita unei cereri, "
                                 "database/statementTimeout in fisierul de setari); cererea a fost oprita")
                      .arg(statementTimeout_);
    if (access == Access::Write)
        msg += QStringLiteral("; nu se stie daca modificarea a fost salvata");
    msg += QLatin1Char('.');
    throw StatementTimedOut(msg);
}

}  // namespace vx::data
