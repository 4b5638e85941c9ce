#pragma once
// Service module of the program, created at start-up and never shown: the
// mail sender with its outcome fields, the mail log, and the report-server
// client that renders a document to PDF.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/data/dataset.h"
#include "platform/mail/smtp.h"
#include "platform/soap/soap.h"

class TfProcUtile : public QWidget {
    Q_OBJECT
public:
    explicit TfProcUtile(QWidget* parent = nullptr);
    ~TfProcUtile() override;

    // The SMTP client; keeps its settings from one call to the next.
    vx::mail::SmtpClient ScSMTPClient1;

    // The report server's SOAP client.
    vx::soap::SoapClient HTTPRIOPrintDoc;

    // The public fields of every cif in anaf_entitati_publice as one JSON
    // array in its field `j` (general database).
    vx::data::Dataset* dsAnafEntitatiPublice;

    // Outcome of the last SendMail_New.
    QStringList emailServerMessage;  // the refusals, or "Conectat" (once connected) and the diagnostic lines
    bool da_nu_transmis = false;     // the server took the message
    QString msgErrSendMail;          // after a failed exchange: the lines, each followed by a blank

    // Checks and sends one e-mail; never throws for a refused argument or a
    // failed exchange: the outcome is in the three fields above. Port 465
    // switches the client to implicit TLS, 587 to required STARTTLS; other
    // ports keep the mode set before, and with sslOption (the operator's flag
    // for a secured connection) they require STARTTLS for this call.
    void SendMail_New(const QString& Host, int Port, bool sslOption, const QString& Password, const QString& User,
                      const QString& From, const QString& Destination, const QString& Subject,
                      const QString& Body, const QString& fileAttachment);

    // One row of the mail log doc_email; database errors go to the caller.
    void InsertDocEmail(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                        const QString& pEmitent, const QString& pEmailAdr);

    // Has the report server render one document through the report template
    // pRptNume, saves the PDF as <pFileName>.pdf in the user's application
    // data folder (a full path is used as it is), then performs the shell
    // verb pPrintOpen on it pNrExemplare times. Returns the file's path.
    // Nothing is handled here: a server fault comes out as
    // QuvWebReportService::Exception, a transport or file error as vx::Error.
    QString printDocNume(const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString& pRptNume, const QString& pFileName,
                         const QString& pPrintOpen, int pNrExemplare);

    // The address printDocNume posts to, from the login context.
    static QString reportServiceUrl(const QString& protocol, const QString& host);
};

extern TfProcUtile* fProcUtile;
