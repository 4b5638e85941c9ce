/*
 * Utility procedures held by one widget. It sends mail through the ScSMTPClient1 member and
 * records a sent document through a prepared statement of dmCon. It also renders a report to a PDF
 * file through the web report service, then hands the file to the shell. The constructor registers
 * the instance in the global fProcUtile and prepares a query that returns the cif values of
 * anaf_entitati_publice as one JSON array text. SendMail_New reports its outcome through
 * emailServerMessage, msgErrSendMail and da_nu_transmis rather than by throwing.
 */
#include "services/fprocutile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include "app/dmcon.h"
#include "platform/core/error.h"
#include "platform/shell/shell.h"
#include "services/quvwebreportservice.h"

// Points at the newest instance. The destructor clears it only while it still points at that
// instance.
TfProcUtile* fProcUtile = nullptr;

using vx::data::FieldType;

TfProcUtile::TfProcUtile(QWidget* parent) : QWidget(parent)
{
    setObjectName("fProcUtile");
    setWindowTitle("fProcUtile");
    fProcUtile = this;

    // With no dmCon, the query gets a null connection.
    dsAnafEntitatiPublice =
        vx::data::query(this, "dsAnafEntitatiPublice", dmCon ? dmCon->conQuvGen : nullptr,
                        "select coalesce(json_agg(cif), '[]'::json)::text as j\nfrom anaf_entitati_publice");
    dsAnafEntitatiPublice->addField("j", FieldType::Memo, {.readOnly = true});
}

TfProcUtile::~TfProcUtile()
{
    if (fProcUtile == this)
        fProcUtile = nullptr;
}

void TfProcUtile::SendMail_New(const QString& Host, int Port, bool sslOption, const QString& Password,
                               const QString& User, const QString& From, const QString& Destination,
                               const QString& Subject, const QString& Body, const QString& fileAttachment)
{
    // Cleared so lines from an earlier call do not carry over.
    emailServerMessage = QStringList();

    struct Check {
        bool failed;
        const char* line;
    };
    // Every check is evaluated, so all missing items are listed together. For example, an empty
    // Host and Port 0 give two lines.
    const Check checks[] = {
        {Host.isEmpty(), "Lipseste denumire serviciu SMTP"},
        {Port == 0, "Lipseste portul de iesire pentru serviciul SMTP"},
        {Destination.isEmpty(), "Lipseste destinatarul e-mail-ului"},
        {Subject.isEmpty(), "Lipseste subiectul e-mail-ului"},
        {Body.isEmpty(), "Lipseste textul e-mail-ului"},
    };
    for (const Check& c : checks)
        if (c.failed)
            emailServerMessage << QString::fromLatin1(c.line);
    if (!emailServerMessage.isEmpty()) {
        da_nu_transmis = false;
        return;
    }

    da_nu_transmis = true;
    if (ScSMTPClient1.connected())
        ScSMTPClient1.disconnect();
    ScSMTPClient1.setHost(Host);
    ScSMTPClient1.setPort(Port);
    ScSMTPClient1.setUtf8(true);
    // Only ports 465 (implicit TLS) and 587 (explicit TLS) set a mode and auth type. Other ports
    // leave the client's existing settings as they are.
    if (Port == 465) {
        ScSMTPClient1.setTlsMode(vx::mail::TlsMode::Implicit);
        ScSMTPClient1.setAuthType(vx::mail::AuthType::Default);
    } else if (Port == 587) {
        ScSMTPClient1.setTlsMode(vx::mail::TlsMode::Explicit);
        ScSMTPClient1.setAuthType(vx::mail::AuthType::Default);
    }
    // The operator asked for a secured connection: TLS on every port, so the
    // login never goes out in clear text. Set for each call.
    ScSMTPClient1.setRequireTls(sslOption);
    ScSMTPClient1.setUserName(User);
    ScSMTPClient1.setPassword(Password);

    try {
        // On success, "Conectat" is the only line.
        ScSMTPClient1.send({From, Destination, Subject, Body, fileAttachment});
        emailServerMessage << "Conectat";
        return;
    } catch (const vx::mail::SmtpError& e) {
        // The server was reached before the failure, so "Conectat" is listed before the error.
        if (e.connected())
            emailServerMessage << "Conectat";
        emailServerMessage << "ERROR: " + e.message();
    } catch (const vx::Error& e) {
        emailServerMessage << "ERROR: " + e.message();
    } catch (const std::exception& e) {
        emailServerMessage << "ERROR: " + QString::fromLocal8Bit(e.what());
    }
    // Appends the connection settings after the error. The password is not included, and SSL shows
    // as -1 or 0.
    emailServerMessage << "ERROR: HOST " + Host << "ERROR: PORT " + QString::number(Port)
                       << QStringLiteral("ERROR: SSL  ") + (sslOption ? "-1" : "0") << "ERROR: USER " + User
                       << "ERROR: FROM " + From << "ERROR: DESTINATION " + Destination;
    // msgErrSendMail joins every line, each followed by a space.
    msgErrSendMail.clear();
    for (const QString& line : emailServerMessage)
        msgErrSendMail += line + ' ';
    da_nu_transmis = false;
}

void TfProcUtile::InsertDocEmail(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                 const QString& pEmitent, const QString& pEmailAdr)
{
    // Uses the prepared statement in dmCon; unlike printDocNume, there is no dmCon check here.
    vx::data::Statement* st = dmCon->PgSQLInsertDocEmail;
    st->paramByName("pDataDoc").setDate(pDataDoc);
    st->paramByName("pTipDoc").setValue(pTipDoc);
    st->paramByName("pNrDoc").setValue(pNrDoc);
    st->paramByName("pEmitent").setValue(pEmitent);
    st->paramByName("pEmailAdr").setValue(pEmailAdr);
    st->execute();
}

QString TfProcUtile::reportServiceUrl(const QString& protocol, const QString& host)
{
    return protocol + "://" + host + "/JavaReportService/QuvWebReportService?WSDL";
}

QString TfProcUtile::printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                                  bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                                  const QString& pPrintOpen, int pNrExemplare)
{
    if (!dmCon)
        throw vx::Error("Modulele programului nu sunt create.");
    QuvWebReportService::accessClass access;
    access.setUser(dmCon->glUser);
    access.setPassword(dmCon->glUserP);
    access.setDataBase(dmCon->conQuv->database());
    access.setFileType("pdf");
    access.setReportName(pRptNume);

    // The document's date at noon UTC: the same calendar day in every zone.
    QuvWebReportService::parametersClass params;
    params.setDataDoc(QDateTime(pDataDoc, QTime(12, 0), Qt::UTC));
    params.setTipDoc(pTipDoc);
    params.setNrDoc(pNrDoc);
    params.setMarcheazaListare(pDaNuMarcheazaListarea);

    // The path is checked before the server renders anything.
    static const QRegularExpression badChars(R"([\x00-\x1f<>"|?*])");
    // Control characters and <>"|?* are refused, but slashes and colons pass, so subfolders and
    // absolute paths are allowed. An empty name is refused.
    if (pFileName.isEmpty() || badChars.match(pFileName).hasMatch())
        throw vx::Error(QStringLiteral("Numele de fisier \"%1\" nu este valid.").arg(pFileName));
    QString path;
    // A relative name goes under the writable generic data folder. ".pdf" is always appended, so
    // "raport.pdf" becomes "raport.pdf.pdf".
    if (QFileInfo(pFileName).isAbsolute()) {
        path = pFileName;
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        path = folder.endsWith('/') ? folder + pFileName : folder + '/' + pFileName;
    }
    path += ".pdf";

    HTTPRIOPrintDoc.setUrl(reportServiceUrl(dmCon->glJasProtocol, dmCon->glJasIP));
    QuvWebReportService::QuvWebReport service(HTTPRIOPrintDoc);
    const QByteArray pdf = service.printDoc(access, params);
    // A PDF starts with its header (readers look for it in the first 1024 bytes).
    if (!pdf.left(1024).contains("%PDF-"))
        throw vx::Error(QStringLiteral("Serverul de rapoarte a trimis un document care nu este PDF (printDoc)."));

    // Creates any missing folders; a failure here shows up as the open error below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw vx::Error(QStringLiteral("Fisierul \"%1\" nu poate fi creat: %2").arg(path, file.errorString()));
    // A short write or a failed flush throws with the file's error text.
    if (file.write(pdf) != pdf.size() || !file.flush())
        throw vx::Error(QStringLiteral("Fisierul \"%1\" nu poate fi scris: %2").arg(path, file.errorString()));
    file.close();

    // Runs the pPrintOpen action on the file pNrExemplare times, hidden; zero or a negative count
    // only writes the file.
    for (int i = 0; i < pNrExemplare; ++i)
        vx::shell::execute(pPrintOpen, path, vx::shell::ShowHidden);
    return path;
}
