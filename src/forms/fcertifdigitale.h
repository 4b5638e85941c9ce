#pragma once
// The serial numbers of the client certificates the program may present to
// ANAF, edited in place. Each showing reads the current list.
#include <QWidget>

#include "platform/data/dataset.h"

class QLabel;

namespace vx::ui {
class DataGrid;
}

class TfCertifDigitale : public QWidget {
    Q_OBJECT
public:
    explicit TfCertifDigitale(QWidget* parent = nullptr);
    ~TfCertifDigitale() override;

    vx::data::Dataset* dsDigitalCertif;
    vx::data::Field* dsDigitalCertifserial_no;

    QLabel* Label1;  // "Certificate Digitale de Securitate"
    QLabel* Label2;  // "SerialNumber acceptate pt. accesare ANAF e-factura"
    vx::ui::DataGrid* cxGrid1;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void checkSerial();
    QString storedSerial_;  // the number of the row being edited, as stored
};

extern TfCertifDigitale* fCertifDigitale;
