// The journal of requests to ANAF where the user meets it: the workspace's
// buttons against the test database and the sandbox, with other programs of
// the same user (real processes) sharing the journal. Every question is
// answered No.
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTest>

#include "actions_fixture.h"
#include "anaf/anafjournal.h"
#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "forms/fmodifvehicul.h"
#include "platform/core/settings.h"

namespace vx::actions::test {
namespace {

const char* const kUit = "9X0Y1Z2A3B4C5D6E";

class Journal : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        boxes->setAnswer(false);
    }

    void TearDown() override
    {
        for (QProcess* p : peers_) {
            if (p->state() == QProcess::Running && p->processId() > 0) ::kill(pid_t(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished();
            delete p;
        }
        ActionsTest::TearDown();
    }

    // Another program of the user (vx_journal_peer), started with `arguments`.
    QProcess* peer(const QStringList& arguments)
    {
        auto* p = new QProcess;
        peers_ << p;
        p->start(QStringLiteral(VX_JOURNAL_PEER), arguments);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // Reads a peer's output until it holds `text` (or the peer ends).
    static bool saysSoon(QProcess* p, QProcess::ProcessChannel channel, const QString& text)
    {
        p->setReadChannel(channel);
        QByteArray seen;
        while (!seen.contains(text.toUtf8())) {
            if (!p->waitForReadyRead(60000)) return false;
            seen += p->readAll();
        }
        return true;
    }

    void refuseActionRows(bool refuse)
    {
        exec(refuse ? "create function t_refuz() returns trigger language plpgsql as $$ begin raise exception "
                      "'jurnal indisponibil'; end $$; create trigger t_refuz before insert on anaf_e_transp_actiuni "
                      "for each row execute function t_refuz();"
                    : "drop trigger t_refuz on anaf_e_transp_actiuni");
    }

    // Presses "Notificare/Corectie" on BC-5001 (saved, never sent).
    void sendBC5001()
    {
        search();
        selectDoc("BC-5001");
        press(ws->ButtonTrimiteXml);
    }

    // The one box shown since the last clear: the question whether to send
    // past a request of `declaration` without answer, default No; answered
    // No, `answerLine` says nothing was sent. Clears the boxes.
    void expectAskedAndNothingSent(const QString& declaration, const QString& answerLine)
    {
        ASSERT_EQ(boxes->messages().size(), 1u);
        const vx::ui::ShownMessage& asked = boxes->messages()[0];
        EXPECT_EQ(asked.kind, vx::ui::MessageKind::Question);
        EXPECT_EQ(asked.defaultAnswer, vx::ui::DefaultAnswer::No);
        EXPECT_TRUE(asked.text.contains("pentru " + declaration)) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains("este posibil ca ANAF sa o fi acceptat deja")) << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains("\"Mesaje ANAF\"")) << asked.text.toStdString();
        EXPECT_TRUE(answerLine.contains("Nu s-a trimis nimic la ANAF.")) << answerLine.toStdString();
        boxes->clear();
    }

    static QList<vx::anaf::JournalEntry> journal() { return vx::anaf::journal::entries(); }
    static QByteArray journalBytes()
    {
        QFile f(vx::anaf::journal::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

private:
    QList<QProcess*> peers_;
};

TEST_F(Journal, NothingLeavesWhenTheJournalCannotBeWritten)
{
    refuseActionRows(true);
    // The journal's folder cannot be written: a file stands where it should
    // be (permissions would not stop root).
    const QString settings = vx::Settings::filePath();
    const QString blocker = QFileInfo(settings).dir().filePath(QFileInfo(settings).completeBaseName() + "-blocat");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qputenv("VORBALIX_CONFIG", QFile::encodeName(blocker + "/vorbalix.ini"));
    const QString file = vx::anaf::journal::filePath();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        script(200, accepted(kUit));
        sendBC5001();
        const QStringList errors = takeErrors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith("Jurnalul cererilor catre ANAF " + file)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains("Not a directory")) << errors[0].toStdString();
        EXPECT_EQ(anafRequests(), 0);
    }
    qputenv("VORBALIX_CONFIG", QFile::encodeName(settings));
    EXPECT_TRUE(actions("BC-5001").empty());
}

TEST_F(Journal, ADamagedJournalStopsEveryActionAndStaysAsItWas)
{
    {
        vx::anaf::WriteAhead kept({.company = {.cif = "12345678", .database = "alta"}, .dataDoc = QDate(2024, 1, 2)},
                                  {});
    }
    QByteArray bytes = journalBytes();
    bytes.chop(3);
    const auto damage = [&] {
        QFile f(vx::anaf::journal::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const QString stop = "Jurnalul cererilor catre ANAF " + vx::anaf::journal::filePath() + " nu poate fi citit";

    // AVC-1003: notified, its state "ok", a confirmation type: every button
    // passes its own checks.
    exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");
    exec("update anaf_e_transp set tip_confirmare = '10' where nr_doc = 'AVC-1003'");
    search();
    selectDoc("AVC-1003");

    // The journal is damaged while the vehicle change dialog is open.
    const bool shown = vx::walk::withModal([&] { press(ws->ButtonModifVehicul); },
                                           [&](QWidget* w) {
                                               damage();
                                               QTest::keyClicks(fModifVehicul->EditNrVehicul, "CJ22NOU");
                                               script(200, accepted());
                                               fModifVehicul->ButtonTrimiteModif->click();
                                               const QString answer = fModifVehicul->MemoRaspunsAnaf->toPlainText();
                                               EXPECT_TRUE(answer.startsWith("EROARE : " + stop))
                                                   << answer.toStdString();
                                               w->close();
                                           });
    ASSERT_TRUE(shown);
    takeErrors();

    ws->Memo1->setPlainText("rand anterior");
    ws->Memo2->setPlainText("lista anterioara");
    for (QPushButton* b : {ws->ButtonTrimiteXml, ws->ButtonTrimiteConfirmare, ws->ButtonStergere,
                           ws->ButtonPreluareStare, ws->ButtonModifVehicul, ws->ButtonSendMail, ws->ButtonGetLista}) {
        SCOPED_TRACE(b->objectName().toStdString());
        script(200, accepted());
        const bool dialog = vx::walk::withModal([&] { press(b); }, [](QWidget* w) { w->close(); });
        EXPECT_FALSE(dialog);
        const QStringList errors = takeErrors();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(stop)) << errors[0].toStdString();
    }
    EXPECT_EQ(memo1(), QStringList{"rand anterior"});
    EXPECT_EQ(memo2(), QStringList{"lista anterioara"});
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(journalBytes(), bytes);
}

TEST_F(Journal, TwoProgramsWritingAtOnceLoseNothing)
{
    QProcess* a = peer({"add", "150", "a"});
    QProcess* b = peer({"add", "150", "b"});
    for (QProcess* p : {a, b}) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    QSet<QString> ids, docs;
    for (const vx::anaf::JournalEntry& e : journal()) {
        ids << e.id;
        docs << e.nrDoc;
    }
    EXPECT_EQ(ids.size(), 300);
    EXPECT_EQ(docs.size(), 300);

    // One program stops inside its read-modify-write; the other waits for it
    // and its entry does not vanish when the first goes on.
    QProcess* paused = peer({"pause", "oprit"});
    ASSERT_TRUE(saysSoon(paused, QProcess::StandardOutput, "locked"));
    const QString stat = QString("/proc/%1/stat").arg(paused->processId());
    auto stopped = [&] {
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) && f.readAll().split(' ').value(2) == "T";
    };
    while (!stopped()) QTest::qWait(10);
    QProcess* waiting = peer({"add", "1", "asteapta"});
    ASSERT_TRUE(saysSoon(waiting, QProcess::StandardError, "waiting"));
    ::kill(pid_t(paused->processId()), SIGCONT);
    for (QProcess* p : {paused, waiting}) {
        ASSERT_TRUE(p->waitForFinished(600000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    docs.clear();
    for (const vx::anaf::JournalEntry& e : journal()) docs << e.nrDoc;
    EXPECT_EQ(docs.size(), 302);
    EXPECT_TRUE(docs.contains("oprit"));
    EXPECT_TRUE(docs.contains("asteapta-0"));
}

// A program killed after its request reached ANAF and before the answer was
// added to the journal: the next "Notificare/Corectie" of that declaration
// stops and asks; answered No, nothing reaches ANAF.
TEST_F(Journal, AfterAProgramKilledWaitingForTheAnswerTheNextUploadAsks)
{
    vx::sandbox::ScriptedAnswer late;
    late.pathPattern = "/prod/ETRANSPORT/*";
    late.body = accepted(kUit);
    late.delayMs = 600000;  // never, for the program that waits
    sandbox().script(late);
    QProcess* killed =
        peer({"upload", "127.0.0.1", QString::number(vx::test::PgEnv::get().port), QString::fromStdString(db()),
              QString::fromStdString(value("select data_doc from anaf_e_transp where nr_doc = 'BC-5001'")), "B_Casa",
              "BC-5001", "1"});
    while (anafRequests() == 0 && killed->state() == QProcess::Running) QTest::qWait(10);
    ASSERT_EQ(anafRequests(), 1) << killed->readAllStandardError().toStdString();
    ::kill(pid_t(killed->processId()), SIGKILL);
    killed->waitForFinished();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_FALSE(journal()[0].answer.has_value());

    sandbox().clearReceived();
    script(200, accepted("1111111111111111"));
    sendBC5001();
    expectAskedAndNothingSent("nrDoc=BC-5001, scv. 1", memo1().last());
    EXPECT_TRUE(memo1().last().startsWith("EROARE : nrDoc=BC-5001, scv. 1, err=Nu s-a trimis nimic la ANAF."))
        << memo1().last().toStdString();
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_TRUE(actions("BC-5001").empty());
    EXPECT_EQ(journal().size(), 1);
}

// A request of AVC-1003 that may have reached ANAF without its answer coming
// back: every button and the vehicle change dialog that would change
// something at ANAF ask first and, answered No, send nothing; the state,
// which changes nothing there, is fetched.
TEST_F(Journal, EveryActionThatChangesSomethingAtAnafAsksAfterARequestWithoutAnswer)
{
    exec("update anaf_e_transp_actiuni set stare = 'ok' where nr_doc = 'AVC-1003'");
    exec("update anaf_e_transp set tip_confirmare = '10' where nr_doc = 'AVC-1003'");
    {
        vx::anaf::WriteAhead lost(
            {.company = {.cif = kCif, .database = QString::fromStdString(db())},
             .action = vx::anaf::JournalAction::ETranspUpload,
             .urlMod = "prod",
             .dataDoc = QDate::fromString(
                 QString::fromStdString(value("select data_doc from anaf_e_transp where nr_doc = 'AVC-1003'")),
                 Qt::ISODate),
             .tipDoc = QString::fromStdString(value("select tip_doc from anaf_e_transp where nr_doc = 'AVC-1003'")),
             .nrDoc = "AVC-1003",
             .scv = 1},
            {});
        lost.unanswered("Empty reply from server");
    }
    search();
    selectDoc("AVC-1003");
    const auto askedOnce = [&](const QString& answerLine) {
        ASSERT_FALSE(boxes->messages().empty());
        EXPECT_TRUE(boxes->messages()[0].text.contains("Empty reply from server"));
        expectAskedAndNothingSent("nrDoc=AVC-1003, scv. 1", answerLine);
    };
    for (QPushButton* b : {ws->ButtonTrimiteXml, ws->ButtonTrimiteConfirmare, ws->ButtonStergere}) {
        SCOPED_TRACE(b->objectName().toStdString());
        boxes->clear();
        script(200, accepted());
        press(b);
        askedOnce(memo1().last());
        EXPECT_TRUE(memo1().last().startsWith("EROARE : nrDoc=AVC-1003, scv. 1, err=")) << memo1().last().toStdString();
    }
    const bool shown = vx::walk::withModal([&] { press(ws->ButtonModifVehicul); },
                                           [&](QWidget* w) {
                                               QTest::keyClicks(fModifVehicul->EditNrVehicul, "CJ22NOU");
                                               script(200, accepted());
                                               fModifVehicul->ButtonTrimiteModif->click();
                                               askedOnce(fModifVehicul->MemoRaspunsAnaf->toPlainText());
                                               w->close();
                                           });
    EXPECT_TRUE(shown);
    EXPECT_EQ(anafRequests(), 0);
    EXPECT_EQ(actions("AVC-1003").size(), 1u);
    EXPECT_EQ(journal().size(), 1);

    script(200, R"({"stare":"ok","dateResponse":"202410281530"})");
    press(ws->ButtonPreluareStare);
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(anafRequests(), 1);
}

// The journal knows the company by what its server says it is: an answer kept
// while the program worked through 127.0.0.1 stops the upload of the same
// declaration through localhost, and is recorded at that start.
TEST_F(Journal, OneCompanyHoweverItsServerIsSpelled)
{
    refuseActionRows(true);
    script(200, accepted(kUit));
    sendBC5001();
    EXPECT_TRUE(memo1().last().endsWith("Raspuns ANAF: " + QString::fromStdString(accepted(kUit))));
    ASSERT_EQ(journal().size(), 1);

    restart(arguments("localhost"));
    sandbox().clearReceived();
    script(200, accepted("1111111111111111"));
    sendBC5001();
    EXPECT_TRUE(
        memo1().last().contains("ANAF a acceptat deja o actiune a acestei declaratii (UIT " + QString(kUit) + ")"))
        << memo1().last().toStdString();
    EXPECT_EQ(anafRequests(), 0);

    refuseActionRows(false);
    restart(arguments("localhost"));
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", kUit, ""}}));
    EXPECT_TRUE(journal().isEmpty());
}

// The user answers Yes and sends past a request without answer: the request
// is kept as a record only until the resend's answer is recorded or refused.
TEST_F(Journal, AfterYesAndAResendDealtWithTheJournalIsEmpty)
{
    search();
    for (const bool resendAccepted : {false, true}) {
        SCOPED_TRACE(resendAccepted);
        vx::sandbox::ScriptedAnswer lost;
        lost.pathPattern = "/prod/ETRANSPORT/*";
        lost.body = accepted();
        lost.cut = vx::sandbox::HttpResponse::Cut::Reset;
        sandbox().script(lost);
        boxes->setAnswer(false);
        selectDoc("BC-5001");
        press(ws->ButtonTrimiteXml);
        ASSERT_EQ(journal().size(), 1);

        boxes->setAnswer(true);
        boxes->clear();
        script(200, resendAccepted ? accepted(kUit) : refused("E: date incorecte"));
        selectDoc("BC-5001");
        press(ws->ButtonTrimiteXml);
        ASSERT_EQ(boxes->messages().size(), 1u);
        EXPECT_EQ(boxes->messages()[0].kind, vx::ui::MessageKind::Question);
        EXPECT_TRUE(journal().isEmpty()) << journalBytes().toStdString();
    }
    EXPECT_EQ(actions("BC-5001").back(), (std::vector<std::string>{"notificare", kUit, ""}));

    // A record left by an earlier run, whose resend is no longer in the
    // journal, goes at the next action.
    {
        vx::anaf::WriteAhead past({.company = {.cif = kCif, .database = QString::fromStdString(db())},
                                   .dataDoc = QDate(2024, 10, 26),
                                   .nrDoc = "ALTUL"},
                                  {});
    }
    vx::anaf::journal::update([](QList<vx::anaf::JournalEntry>& all) {
        all[0].sentAgain = QDateTime::currentDateTimeUtc();
        return true;
    });
    selectDoc("AVC-1003");
    script(200, R"({"stare":"ok","dateResponse":"202410281530"})");
    boxes->clear();
    press(ws->ButtonPreluareStare);
    EXPECT_TRUE(journal().isEmpty()) << journalBytes().toStdString();
}

// Another program of the user takes the journal (flock on its lock file,
// through a descriptor of its own, as another process does).
class OtherProgramsLock {
public:
    OtherProgramsLock()
        : fd_(::open(QFile::encodeName(vx::anaf::journal::filePath() + ".lock").constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
    }
    ~OtherProgramsLock() { ::close(fd_); }
    bool tryTake() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void take() { ::flock(fd_, LOCK_EX); }
    void release() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// While the log's row of an answer is written (slowly here), the journal is
// free: another program of the user pressing a button meanwhile does not
// wait for this one's database.
TEST_F(Journal, TheJournalIsFreeWhileTheAnswerIsRecorded)
{
    exec(
        "create function t_incet() returns trigger language plpgsql as $$ begin perform pg_sleep(2); return new; "
        "end $$; create trigger t_incet before insert on anaf_e_transp_actiuni for each row execute function "
        "t_incet();");
    std::atomic<int> seen{-1};  // -1: the row was never seen being written; 1: the journal was free
    std::thread other([&] {
        for (int i = 0; i < 3000 && seen < 0; ++i) {
            if (value("select count(*) from pg_stat_activity where wait_event = 'PgSleep'") != "0") {
                OtherProgramsLock lock;
                seen = lock.tryTake() ? 1 : 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    script(200, accepted(kUit));
    sendBC5001();
    other.join();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", kUit, ""}}));
    EXPECT_TRUE(journal().isEmpty());
}

// ANAF's answer cannot be added to the journal (another program holds it
// past the wait): the user is shown the UIT in a message to acknowledge, and
// the answer is added at the next chance, to be recorded later.
TEST_F(Journal, AnAnswerThatCannotBeAddedIsShownAndAddedLater)
{
    refuseActionRows(true);
    vx::anaf::journal::setLockWait(std::chrono::milliseconds(300));
    OtherProgramsLock lock;
    std::atomic<bool> release{false};
    std::thread other([&] {
        while (anafRequests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.take();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.release();
    });
    const auto shown = fProcAnaf->tell;
    fProcAnaf->tell = [&](const QString& text) {
        shown(text);
        release = true;
        other.join();
    };
    vx::sandbox::ScriptedAnswer late;
    late.pathPattern = "/prod/ETRANSPORT/*";
    late.body = accepted(kUit);
    late.delayMs = 500;
    sandbox().script(late);
    sendBC5001();
    fProcAnaf->tell = shown;
    vx::anaf::journal::setLockWait(std::chrono::seconds(30));
    if (other.joinable()) {
        release = true;
        other.join();
    }

    const QStringList errors = takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("(UIT " + QString(kUit) + ")")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(vx::anaf::journal::filePath())) << errors[0].toStdString();
    // Added to the file at the next chance (the end of the action), whole.
    EXPECT_TRUE(journalBytes().contains(kUit)) << journalBytes().toStdString();
    ASSERT_EQ(journal().size(), 1);
    EXPECT_EQ(vx::anaf::stateOf(journal()[0]), vx::anaf::EntryState::ToRecord);

    refuseActionRows(false);
    restart(arguments());
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", kUit, ""}}));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(Journal, StartUpRecordsWhatTheJournalHoldsEvenWhenTheLoginFails)
{
    refuseActionRows(true);
    script(200, accepted(kUit));
    sendBC5001();
    ASSERT_EQ(journal().size(), 1);
    refuseActionRows(false);

    boxes->clear();
    restart(arguments("127.0.0.1", "gresita"));
    EXPECT_EQ(boxes->errors(), QStringList{"User, password eronate."});
    EXPECT_EQ(actions("BC-5001"), (vx::test::Rows{{"notificare", kUit, ""}}));
    EXPECT_TRUE(journal().isEmpty());
}

}  // namespace
}  // namespace vx::actions::test
