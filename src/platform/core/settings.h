#pragma once
// The program's fixed settings: one INI file in the user's configuration
// folder, or the file that VORBALIX_CONFIG names. Missing keys read as the
// built-in defaults (the real production values).
//
// Values are read whole, as written: "password=Quv,2024!" is that text,
// commas and semicolons included; only the blanks around a value are
// dropped. A value in double quotes keeps its blanks (\" inside stands for a
// quote; every other backslash is itself). A key name writes "=" as "%3D"
// and "%" as "%25". Lines that start with
// ';' or '#' are comments. The key "database/password" is the line
// "password=" under "[database]".
#include <QString>
#include <QVariant>

namespace vx {

class Settings {
public:
    // Path of the settings file in use.
    static QString filePath();

    static QString value(const QString& key, const QString& fallback = {});
    static void setValue(const QString& key, const QVariant& value);

    // Database access shared by both connections.
    static QString companyServer();   // default server of the company database
    static QString generalHost();     // host of the general database
    static int generalPort();         // 5432 unless the settings say otherwise
    static QString dbUser();          // "quv"
    static QString dbPassword();      // empty: libpq's password file decides
    static QString dbSslMode();       // libpq's sslmode, "prefer" unless set
    static QString dbSslRootCert();   // CA file that verifies the server (verify-ca, verify-full); may be empty
    // The statement limit: the longest wait, in seconds, for the answer to one
    // request ("database/statementTimeout"); 0: none. 60 unless set; a value
    // that is no whole number of seconds reads as 60.
    static int dbStatementTimeout();

    // ANAF base addresses by authentication kind.
    static QString anafApiBaseUrl();
    static QString anafCertBaseUrl();
    static QString anafPublicBaseUrl();
    static QString anafOAuthBaseUrl();
    static QString anafCaFile();       // extra CA bundle for the servers, may be empty
    static QString certificateFolder(); // the user's client certificates

    // Forget cached values (tests switch files between cases).
    static void reload();
};

}  // namespace vx
