/*
 * Tests of the login driven by AppFixture: each test builds the menu from five start arguments,
 * shows it, and then checks three things: what the message recorder caught, which parts of the
 * menu are visible, and what the global dmCon holds. Tests that change settings or rows which the
 * data module reads replace con with a new TdmCon after the change and before logging in. Loops
 * reset the menu at the end of each case, so the next case's login starts from a newly built menu.
 */
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app_fixture.h"
#include "platform/core/settings.h"

using vx::test::sql;
using vx::test::sqlValue;

// A good login as QUV/qpx: the context is filled from both databases, and the company values
// compared here are those of the fresh test copies.
TEST_F(AppFixture, LoginFillsTheContextAndShowsTheMenu)
{
    login(argsFor("QUV", "qpx"));

    EXPECT_TRUE(recorder->errors().isEmpty()) << recorder->errors().join("\n").toStdString();
    EXPECT_TRUE(menu->ScrollBoxMenu->isVisible());
    EXPECT_TRUE(menu->LabelBazaDate->isVisible());
    EXPECT_EQ(menu->LabelBazaDate->text().toStdString(), company());
    EXPECT_EQ(menu->LabelUser->text(), "QUV");
    EXPECT_EQ(menu->LabelNumeApp->text(), "e-Transport");

    EXPECT_EQ(dmCon->glServer, "127.0.0.1");
    EXPECT_EQ(dmCon->glPort, vx::test::PgEnv::get().port);
    EXPECT_EQ(dmCon->glUser, "QUV");
    EXPECT_EQ(dmCon->glUserP, "qpx");
    EXPECT_EQ(dmCon->glEuCuiNum, "12345678");
    EXPECT_EQ(dmCon->glEu, "DEMO TRANS SRL");
    // The contribuabili URL is checked against the general database's own row rather than a fixed
    // string, so it follows whatever the test copy holds.
    EXPECT_EQ(dmCon->glUrlAnafContribuabili.toStdString(),
              sqlValue(general(), "select base_url_serviciu_web from servicii_web_anaf "
                                  "where serviciu_web = 'contribuabili'"));
    // QUV starts with the API switch on, and the check box mirrors it; ANA in
    // ApiSwitchFollowsTheOperatorsLinkAndTheCheckBox starts with it off.
    EXPECT_TRUE(dmCon->glUseAnafAPI);
    EXPECT_TRUE(menu->CheckBoxUseAPI->isChecked());

    // The operator's row stays open for the mail settings; the others are closed.
    ASSERT_TRUE(dmCon->dsEmitent->isActive());
    // Reading a field of dsEmitent after the login proves the operator's row is still open and
    // readable.
    EXPECT_EQ(dmCon->dsEmitent->fieldByName("em_outgoing_email_port").asInteger(), 2525);
    EXPECT_FALSE(dmCon->dsEu->isActive());
    EXPECT_FALSE(dmCon->dsServiciiWebAnaf->isActive());
    EXPECT_FALSE(dmCon->dsOauth2Emitent->isActive());
    EXPECT_FALSE(dmCon->conQuvGen->isConnected());
}

TEST_F(AppFixture, RefusedLoginsKeepTheMenuHidden)
{
    struct Case {
        const char* user;
        const char* password;
    };
    // Wrong password, a password differing in case or blanks, and an operator
    // whose password is null (never logs in, not even with an empty one).
    const Case cases[] = {{"QUV", "gresit"}, {"QUV", "QPX"}, {"QUV", "qpx "}, {"VECHI", ""}, {"NIMENI", "qpx"}};
    // Each case clears the recorder first, so exactly one error, the refusal, is expected per
    // login.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        recorder->clear();
        login(argsFor(c.user, c.password));
        EXPECT_EQ(recorder->errors(), QStringList{"User, password eronate."});
        EXPECT_FALSE(menu->ScrollBoxMenu->isVisible());
        EXPECT_FALSE(menu->LabelBazaDate->isVisible());
        EXPECT_TRUE(menu->LabelNumeApp->isVisible());
        // After a refusal dsEmitent has been opened but holds no row, and the fiscal code is never
        // filled.
        EXPECT_TRUE(dmCon->dsEmitent->isActive());
        EXPECT_TRUE(dmCon->dsEmitent->isEmpty());
        EXPECT_TRUE(dmCon->glEuCuiNum.isEmpty());
        menu.reset();
    }
}

// What waits for the company database (the journal of requests to ANAF)
// starts on this signal: once the database answered, before the password is
// judged, so that a failed login does not keep it waiting; never before the
// database is known.
TEST_F(AppFixture, TheOpenCompanyDatabaseIsAnnouncedWhateverTheLoginDoes)
{
    // The spy and the lambda are connected before show(), so the emission during the login is
    // caught. The lambda reads conQuv's port at the moment of the signal, which shows the
    // connection was already set up. Both passwords must give exactly one emission.
    for (const char* password : {"gresit", "qpx"}) {
        SCOPED_TRACE(password);
        menu = std::make_unique<TfMenueTransp>(argsFor("QUV", password));
        QSignalSpy spy(menu.get(), &TfMenueTransp::companyDatabaseOpen);
        int portAtSignal = 0;
        QObject::connect(menu.get(), &TfMenueTransp::companyDatabaseOpen,
                         [&] { portAtSignal = dmCon->conQuv->port(); });
        menu->show();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(portAtSignal, vx::test::PgEnv::get().port);
        menu.reset();
    }
}

// argsFor gives five arguments and "extra" makes six, so mid(0, count) yields 0, 4 or 6. None of
// these is five, and each falls back to every default: the server from the settings, database
// quv1, port 5432, QUV/qpx.
TEST_F(AppFixture, AnyOtherArgumentCountSelectsAllDefaults)
{
    // The defaults point at port 5432 of the default server, where the test
    // cluster is not: the connection error is reported and nothing more.
    for (int count : {0, 4, 6}) {
        SCOPED_TRACE(count);
        QStringList args = argsFor("ANA", "ana1") + QStringList{"extra"};
        args = args.mid(0, count);
        recorder->clear();
        login(args);
        EXPECT_EQ(dmCon->glServer, vx::Settings::companyServer());
        EXPECT_EQ(dmCon->glDataBase, "quv1");
        EXPECT_EQ(dmCon->glPort, 5432);
        EXPECT_EQ(dmCon->glUser, "QUV");
        EXPECT_EQ(dmCon->glUserP, "qpx");
        EXPECT_EQ(dmCon->conQuv->port(), 5432);
        EXPECT_EQ(dmCon->conQuv->database(), "quv1");
        // The single error is the failed connection to port 5432; no login error follows.
        EXPECT_EQ(recorder->errors().size(), 1);
        EXPECT_FALSE(menu->ScrollBoxMenu->isVisible());
        menu.reset();
    }
}

// The same message appears twice, once when the menu is built and once when it is shown, and
// dsEmitent is never opened.
TEST_F(AppFixture, PortThatIsNotANumberIsReportedAtCreationAndAtShowing)
{
    QStringList args = argsFor("QUV", "qpx");
    args[2] = "54x";
    login(args);
    EXPECT_EQ(recorder->errors(),
              (QStringList{"'54x' is not a valid integer value", "'54x' is not a valid integer value"}));
    EXPECT_FALSE(menu->ScrollBoxMenu->isVisible());
    EXPECT_FALSE(dmCon->dsEmitent->isActive());
}

// Position 0 is the server and 1 the database; a server of blanks only counts as missing, like an
// empty one.
TEST_F(AppFixture, EmptyServerOrDatabaseArgumentIsReportedAtCreationAndAtShowing)
{
    struct Case {
        int position;
        const char* value;
        const char* message;
    };
    const Case cases[] = {{0, "", "Lipseste serverul bazei de date (argumentul 1)."},
                          {0, "  ", "Lipseste serverul bazei de date (argumentul 1)."},
                          {1, "", "Lipseste numele bazei de date (argumentul 2)."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList args = argsFor("QUV", "qpx");
        args[c.position] = c.value;
        recorder->clear();
        login(args);
        EXPECT_EQ(recorder->errors(), (QStringList{c.message, c.message}));
        EXPECT_FALSE(menu->ScrollBoxMenu->isVisible());
        EXPECT_FALSE(dmCon->dsEmitent->isActive());
        menu.reset();
    }
}

// The error text must name the database that could not be reached.
TEST_F(AppFixture, UnreachableCompanyDatabaseIsReported)
{
    QStringList args = argsFor("QUV", "qpx");
    args[1] = "nu_exista";
    login(args);
    ASSERT_EQ(recorder->errors().size(), 1);
    EXPECT_TRUE(recorder->errors()[0].contains("nu_exista")) << recorder->errors()[0].toStdString();
    EXPECT_FALSE(menu->ScrollBoxMenu->isVisible());
}

TEST_F(AppFixture, GeneralDatabaseDownAfterLoginLeavesAUsableMenuWithEmptyContext)
{
    // The settings now name a general database that does not exist, and con is rebuilt so that it
    // reads them; the company login still succeeds.
    vx::test::writeSettings("nu_exista_gen");
    con = std::make_unique<TdmCon>();
    login(argsFor("QUV", "qpx"));
    // The one error comes from the general database; every value read from it stays empty and the
    // API switch stays off.
    ASSERT_EQ(recorder->errors().size(), 1);
    EXPECT_TRUE(menu->ScrollBoxMenu->isVisible());
    EXPECT_TRUE(dmCon->glUrlAnafContribuabili.isEmpty());
    EXPECT_TRUE(dmCon->glEuCuiNum.isEmpty());
    EXPECT_TRUE(dmCon->glEu.isEmpty());
    EXPECT_FALSE(dmCon->glUseAnafAPI);
    EXPECT_FALSE(menu->CheckBoxUseAPI->isChecked());

    // The menu stays usable.
    auto* window = new QWidget;
    window->setObjectName("fArticole");
    vx::app::registerModule(window);
    QTest::mouseClick(menu->ButtonArticole, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    delete window;
}

TEST_F(AppFixture, FiscalCodeKeepsItsDigitsOnly)
{
    struct Case {
        const char* codCci;
        const char* digits;
    };
    // Only digits survive: " ro-98 76 5" gives 98765, and "RO" gives an empty code.
    const Case cases[] = {{"RO 12345678", "12345678"}, {" ro-98 76 5", "98765"}, {"RO", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codCci);
        // cod_cci is rewritten before each case's new TdmCon and login, so each case reads its own
        // value.
        sql(company(), std::string("update eu set cod_cci = '") + c.codCci + "'");
        con = std::make_unique<TdmCon>();
        login(argsFor("QUV", "qpx"));
        EXPECT_EQ(dmCon->glEuCuiNum, QString(c.digits));
        menu.reset();
    }
}

// An empty eu table and a missing contribuabili row leave the context empty without any message,
// and the menu is still shown.
TEST_F(AppFixture, EmptyCompanyTableAndMissingServiceRowAreNotReported)
{
    sql(company(), "delete from eu");
    sql(general(), "delete from servicii_web_anaf where serviciu_web = 'contribuabili'");
    login(argsFor("QUV", "qpx"));
    EXPECT_TRUE(recorder->errors().isEmpty()) << recorder->errors().join("\n").toStdString();
    EXPECT_TRUE(dmCon->glEuCuiNum.isEmpty());
    EXPECT_TRUE(dmCon->glEu.isEmpty());
    EXPECT_TRUE(dmCon->glUrlAnafContribuabili.isEmpty());
    EXPECT_TRUE(menu->ScrollBoxMenu->isVisible());
}

TEST_F(AppFixture, ApiSwitchFollowsTheOperatorsLinkAndTheCheckBox)
{
    // ANA has no link: the certificate route.
    login(argsFor("ANA", "ana1"));
    EXPECT_FALSE(dmCon->glUseAnafAPI);
    EXPECT_FALSE(menu->CheckBoxUseAPI->isChecked());
    // Each click on the check box flips glUseAnafAPI.
    QTest::mouseClick(menu->CheckBoxUseAPI, Qt::LeftButton);
    EXPECT_TRUE(dmCon->glUseAnafAPI);
    QTest::mouseClick(menu->CheckBoxUseAPI, Qt::LeftButton);
    EXPECT_FALSE(dmCon->glUseAnafAPI);
    menu.reset();

    // A link whose client row is missing is enough to start checked.
    sql(company(), "insert into oauth2_client_serviciu_em (emitent, serviciu, cid) values ('ANA', 'eTransp', 'zz')");
    con = std::make_unique<TdmCon>();
    login(argsFor("ANA", "ana1"));
    EXPECT_TRUE(dmCon->glUseAnafAPI);
    EXPECT_TRUE(menu->CheckBoxUseAPI->isChecked());
}

// dsOauth2Emitent is opened directly, without a login, after conQuv is pointed at the test copy by
// hand.
TEST_F(AppFixture, OAuthLookupGivesTheLowestClientOfSeveralLinks)
{
    sql(company(), "insert into oauth2_client (cid, cs, at, rt, emitent) values ('aa', 's', 'token-aa', 'r', 'ANA')");
    sql(company(), "insert into oauth2_client_serviciu_em (emitent, serviciu, cid) values "
                   "('ANA', 'eTransp', 'zz'), ('ANA', 'eTransp', 'aa')");
    auto* ds = dmCon->dsOauth2Emitent;
    dmCon->conQuv->setDatabase(QString::fromStdString(company()));
    dmCon->conQuv->setServer("127.0.0.1");
    dmCon->conQuv->setPort(vx::test::PgEnv::get().port);
    ds->paramByName("PEMITENT").setString("ANA");    // parameter names ignore case
    ds->paramByName("pserviciu").setString("eTransp");
    ds->open();
    // Of the two links ('zz' and 'aa') only one record comes back, that of 'aa', with its token.
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("cid").asString(), "aa");
    EXPECT_EQ(ds->fieldByName("at").asString(), "token-aa");
    ds->close();

    sql(company(), "delete from oauth2_client where cid = 'aa'");
    // Even with client 'aa' deleted, the link to 'aa' is still returned, now with a null secret
    // and an empty token.
    ds->open();
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("cid").asString(), "aa");
    EXPECT_TRUE(ds->fieldByName("cs").isNull());
    EXPECT_TRUE(ds->fieldByName("at").asString().isEmpty());
}

TEST_F(AppFixture, ConnectionsReportTheirApplicationNames)
{
    login(argsFor("QUV", "qpx"));
    ASSERT_TRUE(recorder->errors().isEmpty());
    const auto appName = [](const std::string& db) {
        // pg_stat_activity is read through the postgres database, and the test's own backend is
        // excluded, so only the program's connection is seen.
        return sqlValue("postgres", "select application_name from pg_stat_activity where datname = '" + db +
                                        "' and pid <> pg_backend_pid() limit 1");
    };
    EXPECT_EQ(appName(company()), "Pelrox");

    // The general database is reached on its own port, named by the program's title.
    dmCon->dsIsoTara->open();
    EXPECT_EQ(appName(general()), TdmCon::applicationTitle().toStdString());
    EXPECT_EQ(TdmCon::applicationTitle(), "vx_app_tests");  // the first letter stays as it is
    EXPECT_EQ(dmCon->conQuvGen->port(), vx::test::PgEnv::get().port);
    EXPECT_EQ(dmCon->conQuvGen->database().toStdString(), general());
}

TEST_F(AppFixture, MenuButtonsShowTheirWindowsOnce)
{
    login(argsFor("QUV", "qpx"));
    struct Case {
        QPushButton* button;
        const char* window;
        const char* caption;
    };
    const Case cases[] = {{menu->ButtonDocETransp, "feTransp", "Documente e-Transport"},
                          {menu->ButtonArticole, "fArticole", "Articole"},
                          {menu->ButtonCertifDigitale, "fCertifDigitale", "Certificate digitale"},
                          {menu->ButtonNotificariETransp, "fAnafETransp", "Notificari e-Transport"}};
    // Each button is clicked twice. Its window must be visible after each click and listed only
    // once among the module names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(c.button->text(), c.caption);
        auto window = std::make_unique<QWidget>();
        window->setObjectName(c.window);
        vx::app::registerModule(window.get());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(window->isVisible());
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(vx::app::moduleNames().count(c.window), 1);
    }
}

TEST_F(AppFixture, DatabaseTlsFollowsTheSettings)
{
    // The test cluster offers no TLS: "prefer" (the default) connects in
    // clear, while a required TLS connection is refused.
    struct Case {
        const char* sslMode;  // nullptr: not in the settings
        bool loggedIn;
    };
    // Without a mode in the settings both connections use "prefer" and no root certificate. With
    // one, both take the mode and certificate path exactly as written.
    const Case cases[] = {{nullptr, true}, {"disable", true}, {"require", false}, {"verify-full", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sslMode ? c.sslMode : "default");
        // The settings are rewritten for each case, so one case's sslMode does not carry over into
        // the next.
        vx::test::writeSettings(general());
        if (c.sslMode) {
            vx::Settings::setValue("database/sslMode", c.sslMode);
            vx::Settings::setValue("database/sslRootCert", "/nu/exista/ca.crt");
        }
        con = std::make_unique<TdmCon>();
        for (vx::data::Connection* conn : {dmCon->conQuv, dmCon->conQuvGen}) {
            EXPECT_EQ(conn->sslMode(), c.sslMode ? c.sslMode : "prefer");
            EXPECT_EQ(conn->sslRootCert(), c.sslMode ? "/nu/exista/ca.crt" : "");
        }
        recorder->clear();
        login(argsFor("QUV", "qpx"));
        // A login counts as successful only when the menu is shown and no error was recorded.
        EXPECT_EQ(menu->ScrollBoxMenu->isVisible(), c.loggedIn) << recorder->errors().join("\n").toStdString();
        EXPECT_EQ(recorder->errors().isEmpty(), c.loggedIn) << recorder->errors().join("\n").toStdString();
        menu.reset();
    }
}
