#pragma once
// The UIT e-mail: the partner of a document receives the UIT of its declared
// transport with the transport's details, sent with the operator's outgoing
// mail settings. The caller fills the public fields before each showing.
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfMailUIT : public QDialog {
    Q_OBJECT
public:
    explicit TfMailUIT(QWidget* parent = nullptr);
    ~TfMailUIT() override;

    // The document and its declaration, all assigned before each showing.
    QString pPartener;
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    QString pUIT;
    QString pNrVehicul;
    QString pNrRemorca1;
    QString pNrRemorca2;
    QDate pDataIncepTransp;
    QString pCodPtf;         // "code - name" of the start border point, empty when none
    QString pBirouVamal;     // "code - name" of the start customs office, empty when none
    QString pEmailAdr;       // the partner's address(es)
    QString pLocIncarcare;   // whole line, empty when none
    QString pLocDescarcare;  // whole line, empty when none

    // ---- components ----
    QLabel* LabelPartener;
    QLabel* LabelDocument;
    QPlainTextEdit* MemoEmailAdr;
    QPlainTextEdit* MemoSubiect;
    QPlainTextEdit* MemoMesaj;
    QPushButton* ButtonTrimiteEmail;

    // ---- handlers ----
    void FormShow();
    void ButtonTrimiteEmailClick();
    void FormClose();

    // Closing by any way runs FormClose.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void send();
};

extern TfMailUIT* fMailUIT;
