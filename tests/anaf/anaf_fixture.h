#pragma once
// The ANAF client against the in-process sandbox and fresh copies of the
// demo databases: one sandbox per test program, databases and modules per
// test.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "anaf-sandbox/sandbox.h"
#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"
#include "printers.h"

namespace vx::anaf::test {

inline constexpr const char* kToken = "demo-token";  // stored for QUV in the demo data
inline constexpr const char* kCif = "12345678";
inline constexpr const char* kSerial = "0C0FFEE1";  // the client certificate in the user's folder
inline constexpr const char* kSegment = "prod";

// How a call reaches ANAF.
enum class Route {
    Bearer,       // "Api" operation, glUseAnafAPI on: REST path, API host, token
    Certificate,  // "Api" operation, glUseAnafAPI off: REST path, certificate host
    Direct        // the twin: HTTP client, certificate host
};
const char* routeName(Route r);

enum class Op { Upload, Delete, Confirm, Vehicle };
const char* opName(Op op);

struct DeclKey {
    QDate dataDoc;
    QString tipDoc, nrDoc;
    int scv = 1;
};

struct Answer {
    int statusCode = -1;
    QString statusText, content;
};

// The vehicle change data a call sends.
struct Vehicle {
    QDateTime dataModificare = QDateTime(QDate(2024, 10, 28), QTime(14, 5), Qt::UTC);
    QString nrVehicul = "CJ22NOU", nrRemorca1 = "CJ23REM", nrRemorca2;
    QString observatii = "schimbare dupa avarie";
    QString declPostAvarie = "D";
};

class AnafTest : public testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    static vx::sandbox::AnafSandbox& sandbox() { return *sandbox_; }
    const std::string& db() const { return dbs_->company(); }

    // A declaration copied from the demo's unsent one under a new number,
    // with confirmation data. With a UIT it gets an earlier accepted
    // notification of that UIT (a seed row, left out of actions() and
    // cands()), so that the database can build its deletion and confirmation.
    DeclKey newDeclaration(const QString& nrDoc, const std::string& seedUit = {});

    // Calls a writing operation on a route. The triple lands in `got` also
    // when the call raises.
    Answer call(Op op, Route route, const DeclKey& key, const QString& uit, const Vehicle& v = {});
    Answer stare(Route route, const QString& index, const DeclKey& key, const vx::data::Timestamp& cand);
    Answer lista(Route route, const QString& days);
    void useRoute(Route route);

    // The action rows of a declaration in the order of cand, with the columns asked for.
    vx::test::Rows actions(const DeclKey& key, const std::string& columns) const;
    // cand of the action rows, in order, as the data layer reads it.
    std::vector<vx::data::Timestamp> cands(const DeclKey& key) const;

    // The next answer of the sandbox for requests on a listener ("" any).
    void script(int status, const std::string& body, const std::string& contentType = "application/json",
                const std::string& listener = "", int count = 1);
    // An accepted upload answer, optionally with a UIT.
    static std::string accepted(const std::string& uit = {}, const std::string& index = "5009000001");
    std::vector<vx::sandbox::RecordedRequest> received() const { return sandbox_->received(); }

    QString certFolder() const { return certDir_->path(); }

    Answer got;
    // Boxes shown instead of being shown; every question is answered No.
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    std::optional<vx::test::Databases> dbs_;
    std::unique_ptr<TdmCon> con_;
    std::unique_ptr<TdmProcAnaf> dm_;
    std::unique_ptr<TfProcAnaf> proc_;

private:
    static std::unique_ptr<vx::sandbox::AnafSandbox> sandbox_;
    static std::unique_ptr<QTemporaryDir> certDir_;
    static QString caFile_;
};

// The message of the exception that f throws; "<no error>" when it returns.
template <typename F>
QString errorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return vx::exceptionMessage(e);
    }
    return QStringLiteral("<no error>");
}

}  // namespace vx::anaf::test
