// The settings file: values read whole, comments, sections, defaults, and
// values written back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/core/error.h"
#include "platform/core/settings.h"

namespace {

// Fixture that points the settings at a file in a fresh temporary folder for each test; the file
// does not exist until a test calls writeFile.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("vorbalix.ini");
        // The variable must be set before the reload, so that the reload reads the temporary path
        // and not whatever the settings held from an earlier test.
        qputenv("VORBALIX_CONFIG", path.toUtf8());
        vx::Settings::reload();
    }
    void TearDown() override
    {
        // Unsetting and reloading here keeps later tests from seeing this test's file or its
        // cached values.
        qunsetenv("VORBALIX_CONFIG");
        vx::Settings::reload();
    }
    void writeFile(const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        // The settings keep the values they last read, so each write is followed by a reload;
        // without it the getters would still answer with the previous case's values.
        vx::Settings::reload();
    }
    QByteArray fileText() const
    {
        QFile f(path);
        // A missing or unreadable file reads as empty bytes, so comparisons of the file's text
        // still run.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SettingsTest, ValuesAreReadAsWritten)
{
    struct Case {
        const char* line;  // under [database]
        const char* value; // of database/password
    };
    // Only the first "=" splits a line, and ",", ";" and "#" after it stay in the value. Unquoted
    // spaces and tabs around a value are trimmed, while quotes keep inner spaces. Inside quotes \"
    // becomes " but other backslashes stay as written, so "\\srv" keeps both. A trailing \r is
    // dropped and UTF-8 text is kept.
    const Case cases[] = {
        {"password=Quv,2024!", "Quv,2024!"},
        {"password=quv;x", "quv;x"},
        {"password=a#b ; c", "a#b ; c"},
        {"password=a=b", "a=b"},
        {"password = \t spatii in jur \t", "spatii in jur"},
        {"password=\" cu spatii \"", " cu spatii "},
        {"password=\"ghilimele \\\"si\\\" \\\\ bara\"", "ghilimele \"si\" \\\\ bara"},
        {"password=\"C:\\certs\\new.pem\"", "C:\\certs\\new.pem"},
        {"password=\" \\\\srv\\tmp\\ \"", " \\\\srv\\tmp\\ "},
        {"password=C:\\certs\\new.pem", "C:\\certs\\new.pem"},
        {"password=\"\"", ""},
        {"password=", ""},
        {"password=Parolă,ăîșț\r", "Parolă,ăîșț"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case sits between comment lines of both kinds and is followed by user=quv;x. A
        // value that ran into the next line would therefore show up as a wrong password or user.
        writeFile(QByteArray("; comentariu\n[database]\n# alt comentariu\n") + c.line + "\nuser=quv;x\n");
        EXPECT_EQ(vx::Settings::dbPassword(), QString::fromUtf8(c.value));
        EXPECT_EQ(vx::Settings::dbUser(), "quv;x");
    }
}

TEST_F(SettingsTest, SectionsCommentsAndKeysWithoutASection)
{
    writeFile("top=1\n"
              "[anaf]\n"
              "password=nu-e-a-bazei\n"
              "; password=comentat\n"
              "[database]\n"
              ";password=comentat\n"
              "  # user=comentat\n"
              "certificates\\password\\x.pfx=nu\n"
              "[certificates]\n"
              "password\\b parola.pfx=p,1\n"
              "password/c.pfx=p;2\n"
              "[General]\n"
              "jos=2\n");
    // database/password appears only under [anaf] or commented out, so the default empty text is
    // returned.
    EXPECT_EQ(vx::Settings::dbPassword(), "");  // only in another section or commented out
    // No uncommented user line exists under [database], so the default user comes back.
    EXPECT_EQ(vx::Settings::dbUser(), "quv");
    EXPECT_EQ(vx::Settings::value("anaf/password"), "nu-e-a-bazei");
    // Under [certificates] a backslash in a key name reads as "/", and spaces in the name are
    // kept.
    EXPECT_EQ(vx::Settings::value("certificates/password/b parola.pfx"), "p,1");
    EXPECT_EQ(vx::Settings::value("certificates/password/c.pfx"), "p;2");
    // Keys before any section and keys under [General] are both read by their bare name, with no
    // section prefix.
    EXPECT_EQ(vx::Settings::value("top"), "1");
    EXPECT_EQ(vx::Settings::value("jos"), "2");
    EXPECT_EQ(vx::Settings::value("absent", "implicit"), "implicit");
}

TEST_F(SettingsTest, MissingKeysReadAsTheDefaults)
{
    writeFile("[database]\n");
    // The expected certificate folder follows the platform's application-data location, with a
    // home-folder path used when that location is empty.
    QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (appData.isEmpty())
        appData = QDir::homePath() + "/.local/share/vorbalix";
    const std::pair<QString, QString> cases[] = {
        {vx::Settings::companyServer(), "192.168.1.10"},
        {vx::Settings::generalHost(), "quvgen.pelrox.ro"},
        {QString::number(vx::Settings::generalPort()), "5432"},
        {vx::Settings::dbUser(), "quv"},
        {vx::Settings::dbPassword(), ""},
        {vx::Settings::dbSslMode(), "prefer"},
        {vx::Settings::dbSslRootCert(), ""},
        {vx::Settings::anafApiBaseUrl(), "https://api.anaf.ro"},
        {vx::Settings::anafCertBaseUrl(), "https://webserviceapl.anaf.ro"},
        {vx::Settings::anafPublicBaseUrl(), "https://webservicesp.anaf.ro"},
        {vx::Settings::anafOAuthBaseUrl(), "https://logincert.anaf.ro"},
        {vx::Settings::anafCaFile(), ""},
        {vx::Settings::certificateFolder(), appData + "/certificates"},
        {vx::Settings::value("database/generalDatabase", "quv_gen"), "quv_gen"},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);

    // The getters read new values from the file only because writeFile reloads after writing.
    writeFile("[database]\nsslMode=verify-full\nsslRootCert=/etc/vorbalix/ca.crt\ngeneralPort=6432\n");
    EXPECT_EQ(vx::Settings::dbSslMode(), "verify-full");
    EXPECT_EQ(vx::Settings::dbSslRootCert(), "/etc/vorbalix/ca.crt");
    EXPECT_EQ(vx::Settings::generalPort(), 6432);
}

TEST_F(SettingsTest, WrittenValuesReadBackWholeAndTheRestOfTheFileStays)
{
    writeFile("; pastrat\n[database]\nuser=quv\n\n[anaf]\ncaFile=/ca.pem\n");
    const std::pair<const char*, QString> values[] = {
        {"database/password", "Quv,2024!"},
        {"database/user", "quv;x"},
        {"database/sslMode", " \"cu ghilimele\" "},
        {"certificates/password/b parola.pfx", "a\\b"},
        {"certificates/folder", " C:\\certs\\new \\\"x\\\" "},
        {"nou/cheie", "x=y"},
        {"fara", "sectiune"},
    };
    // Each setValue rewrites the file. The explicit reload that follows proves the values come
    // back from the file and not from memory.
    for (const auto& [key, value] : values)
        vx::Settings::setValue(key, value);
    vx::Settings::reload();
    for (const auto& [key, value] : values)
        EXPECT_EQ(vx::Settings::value(key), value) << key;
    // caFile was never set, so reading it checks that keys of other sections survive every
    // rewrite.
    EXPECT_EQ(vx::Settings::anafCaFile(), "/ca.pem");
    const QByteArray text = fileText();
    // The leading comment stays first. A key without a section goes before the first section, and
    // an existing key is changed in place. A new key in an existing section goes after that
    // section's last key, so [database] is never written twice.
    EXPECT_TRUE(text.startsWith("; pastrat\nfara=sectiune\n[database]\nuser=quv;x\npassword=Quv,2024!\n")) << text.toStdString();
    EXPECT_EQ(text.count("[database]"), 1) << text.toStdString();

    // A line break cannot be held by a line of the file: refused, nothing written.
    EXPECT_THROW(vx::Settings::setValue("database/password", "doua\nranduri"), vx::Error);
    // Comparing the whole text shows that the refused value left the file byte for byte as it was.
    EXPECT_EQ(fileText(), text);
}

// A key name may hold "=" (a certificate file "CN=Firma SRL.p12"): written
// as "%3D" (and "%" as "%25"), it reads back whole, as does a name written so
// by hand; a "%" before anything else is itself.
TEST_F(SettingsTest, KeyNamesHoldingAnEqualsSignReadBackWhole)
{
    // A lowercase "%3d" decodes as "=". The "%" in "100%.p12" is not followed by two hex digits,
    // so it stays as itself.
    writeFile("[certificates]\npassword/CN%3dScris De Mana.p12=de mana\npassword/100%.p12=suta\n");
    EXPECT_EQ(vx::Settings::value("certificates/password/CN=Scris De Mana.p12"), "de mana");
    EXPECT_EQ(vx::Settings::value("certificates/password/100%.p12"), "suta");
    const std::pair<const char*, QString> values[] = {
        {"certificates/password/CN=Firma SRL.p12", "secret=1"},
        {"certificates/password/a%3Db.p12", "procent"},
        {"certificates/password/=.p12", "egal"},
    };
    for (const auto& [key, value] : values)
        vx::Settings::setValue(key, value);
    vx::Settings::reload();
    for (const auto& [key, value] : values)
        EXPECT_EQ(vx::Settings::value(key), value) << key;
    // The written name uses uppercase "%3D". The value keeps its own "=" unescaped, because only
    // the first "=" of a line splits it.
    EXPECT_TRUE(fileText().contains("password/CN%3DFirma SRL.p12=secret=1\n")) << fileText().toStdString();
    // No key was cut short at its "=", so a lookup of the part before it finds nothing.
    EXPECT_EQ(vx::Settings::value("certificates/password/CN"), "");
}

}  // namespace
