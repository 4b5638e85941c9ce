#pragma once
// The whole program over fresh copies of the demo databases, logged in as QUV
// with the documents workspace open, talking to the in-process ANAF sandbox
// (one per test program, reset before each test).
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <QDate>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "anaf-sandbox/sandbox.h"
#include "forms/fetransp.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"
#include "program.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace vx::actions::test {

inline constexpr const char* kCif = "12345678";
inline constexpr const char* kSerial = "0C0FFEE1";  // the user's client certificate

class ActionsTest : public testing::Test {
public:
    static void SetUpTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& db() const { return dbs_->company(); }
    void exec(const std::string& statement) const { vx::test::sql(db(), statement); }
    std::string value(const std::string& statement) const { return vx::test::sqlValue(db(), statement); }

    // "Cauta" from 30 days back; fails the test on an error box.
    void search();
    // Makes a listed document current, as a click on its row does.
    void selectDoc(const QString& nrDoc);
    void selectDecl(int scv);
    QString decl(const char* field) const;
    QString doc(const char* field) const;

    // The button a test names: "notificare", "confirmare", "stergere",
    // "stare", "vehicul", "e-mail".
    QPushButton* button(const std::string& name) const;

    // Presses a button as a click does, also when the edit state disabled it
    // (the handlers' own checks are what is tested).
    static void press(QPushButton* button);

    QStringList memo1() const;
    QStringList memo2() const;
    // Error boxes since the last clear, and clears them.
    QStringList takeErrors();

    // Ends the program and starts it again with these command-line arguments,
    // as a user does (the menu's login, then the documents workspace).
    void restart(const QStringList& arguments);
    // The five arguments for this test's company database.
    QStringList arguments(const QString& server = "127.0.0.1", const QString& password = "qpx") const;

    // The action rows of a declaration, oldest first: actiune, uit, stare.
    vx::test::Rows actions(const QString& nrDoc, int scv = 1) const;

    // The next answer of the sandbox to a request on the API or certificate host.
    void script(int status, const std::string& body, int count = 1, const std::string& reason = {});
    static std::string accepted(const std::string& uit = {});
    static std::string refused(const std::string& message);
    std::vector<vx::sandbox::RecordedRequest> received() const { return sandbox_->received(); }
    // The bodies of the POST requests received, oldest first.
    std::vector<std::string> postedBodies() const;
    // Requests to ANAF (the API and certificate hosts).
    int anafRequests() const;

    static vx::sandbox::AnafSandbox& sandbox() { return *sandbox_; }

    TfeTransp* ws = nullptr;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;

private:
    static std::unique_ptr<vx::sandbox::AnafSandbox> sandbox_;
    static std::unique_ptr<QTemporaryDir> certDir_;
    static QString caFile_;

    std::optional<vx::test::Databases> dbs_;
    std::unique_ptr<vx::walk::Program> program_;
};

}  // namespace vx::actions::test
