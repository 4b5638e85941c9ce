#pragma once
// A PostgreSQL connection that connects when a request needs the server and
// reconnects on the next request after a failure (disconnected mode). Only
// its own settings choose where it goes: libpq's environment variables
// (PGHOST, PGSERVICE, PGOPTIONS, ...) are dropped before connecting; the
// password may still come from PGPASSWORD or libpq's password file.
//
// A server that stops answering never holds the window for good: over TCP
// the connection probes an idle peer (keepalives) and gives up on one that
// does not acknowledge, so a dead host or network fails the request within
// about half a minute; and no request waits for its answer longer than the
// statement limit (setStatementTimeout), which also ends the wait on a
// server that is up but stalled.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/error.h"
#include "platform/data/params.h"

struct pg_conn;
class QDeadlineTimer;

namespace vx::data {

namespace detail {
class ResultBuilder;
}

// What a request does, for the case that the connection is lost under it: a
// read may be run again on a fresh connection, a write never (it may have
// reached the server and been carried out).
enum class Access { Write, Read };

// The connection to the server was lost during a request.
class ConnectionLost : public vx::Error {
public:
    using vx::Error::Error;
};

// The server did not answer a request within the statement limit: the request
// was cancelled and the connection closed (the next request connects again).
class StatementTimedOut : public vx::Error {
public:
    using vx::Error::Error;
};

// The rows of one answered request, in a compact copy of their own: each
// cell's text as the server sent it. Shared by the datasets that read it.
class Result {
public:
    Result() = default;

    bool isNull() const { return !d_; }
    int rowCount() const;
    int columnCount() const;
    QString columnName(int col) const;
    int columnIndex(const QString& name) const;  // -1 when absent; case-insensitive
    unsigned columnType(int col) const;          // PostgreSQL type oid
    bool isNullAt(int row, int col) const;
    const char* rawAt(int row, int col) const;   // text form, as the server sent it
    int rawLength(int row, int col) const;
    qlonglong affectedRows() const;

    struct Data;

private:
    friend class detail::ResultBuilder;
    std::shared_ptr<const Data> d_;
};

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString& name = {}, QObject* parent = nullptr);
    ~Connection() override;

    // Settings; a change takes effect at the next connect.
    QString server() const { return server_; }
    void setServer(const QString& v) { server_ = v; }
    int port() const { return port_; }
    void setPort(int v) { port_ = v; }
    QString database() const { return database_; }
    void setDatabase(const QString& v) { database_ = v; }
    QString username() const { return user_; }
    void setUsername(const QString& v) { user_ = v; }
    void setPassword(const QString& v) { password_ = v; }
    QString applicationName() const { return appName_; }
    void setApplicationName(const QString& v) { appName_ = v; }
    QString sslMode() const { return sslMode_; }
    void setSslMode(const QString& v) { sslMode_ = v; }          // "prefer" unless set
    QString sslRootCert() const { return sslRootCert_; }
    void setSslRootCert(const QString& path) { sslRootCert_ = path; }  // CA file for verify-ca / verify-full
    int connectTimeout() const { return connectTimeout_; }
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }  // 15 unless set
    // The longest wait for the answer to one request, in seconds; 0: none.
    int statementTimeout() const { return statementTimeout_; }
    void setStatementTimeout(int seconds) { statementTimeout_ = seconds; }  // kStatementTimeout unless set
    static constexpr int kStatementTimeout = 60;

    // The settings as one libpq connection string ("host='...' port='5432'
    // ..."), each value quoted, for a server that connects on the program's
    // behalf (dblink), with the password this connection used: the settings',
    // PGPASSWORD's or the password file's (a server lets a role that is not a
    // superuser connect only with one). libpq knows it once connected, so this
    // connects first when needed; throws vx::Error when it cannot. Holds the
    // password: bind it, never show or log it.
    QString connectionString();

    // Runs before every connect (the general database names the program here).
    std::function<void(Connection&)> beforeConnect;

    bool isConnected() const;
    void connect();      // throws vx::Error with the server's message
    void disconnect();

    // Makes sure the connection works before something depends on it: a
    // connection that the server dropped (idle time-out, restart, a
    // terminated session) is noticed without sending anything and opened
    // again, a closed one is opened. Throws vx::Error when the server cannot
    // be reached. Every request does this first; callers about to act on
    // the outside world (ANAF) call it so that a dead database stops them
    // before, not after.
    void ensureAlive();

    // Runs one statement with bound parameters (":name" in sql; never spliced
    // into the text). Throws vx::Error with the server's message. When the
    // connection is lost under the request, a read is run once more on a
    // fresh connection; a write is not, and fails with ConnectionLost. Past
    // the statement limit it fails with StatementTimedOut, never run again.
    Result exec(const QString& sql, const Params& params = {}, Access access = Access::Write);
    // Runs one statement whose parameters are already "$1".."$n", with the
    // values by position (generated statements use this).
    Result execValues(const QString& sql, const QVariantList& values, Access access = Access::Write);

    // The server's message of the last failure, without trailing new lines.
    static QString errorText(pg_conn* conn);

private:
    // The settings as libpq's connection keywords and values (empty: not
    // given), shared by connect() and connectionString().
    using Parameter = std::pair<const char*, QString>;
    std::vector<Parameter> parameters() const;
    bool isAlive();
    Result run(const QString& sql, const QVariantList& values, Access access);
    bool sendAll(const QDeadlineTimer& deadline);
    bool awaitAnswer(const QDeadlineTimer& deadline);
    [[noreturn]] void fail(Access access, QString message);
    [[noreturn]] void stopRequest(Access access);
    QString safeText(const QString& message) const;  // never shows the password

    QString server_ = "localhost", database_, user_, password_, appName_, sslMode_ = "prefer", sslRootCert_;
    int port_ = 5432;
    int connectTimeout_ = 15;
    int statementTimeout_ = kStatementTimeout;
    pg_conn* conn_ = nullptr;
};

}  // namespace vx::data
