#include "forms/fcertifdigitale.h"

#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/farticole.h"
#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridstyle.h"
#include "platform/ui/navigator.h"

TfCertifDigitale* fCertifDigitale = nullptr;

using vx::data::Dataset;
using vx::data::FieldType;

TfCertifDigitale::TfCertifDigitale(QWidget* parent) : QWidget(parent)
{
    setObjectName("fCertifDigitale");
    fCertifDigitale = this;
    setWindowTitle("fCertifDigitale");

    dsDigitalCertif = vx::data::query(this, "dsDigitalCertif", dmCon ? dmCon->conQuv : nullptr,
                                      "select *\nfrom digital_certif\norder by serial_no");
    dsDigitalCertifserial_no =
        &vx::forms::field(dsDigitalCertif, "serial_no", FieldType::String, {.size = 100, .required = true});
    dsDigitalCertif->setUpdateTable("digital_certif", {"serial_no"});
    dsDigitalCertif->beforeEdit = [this](Dataset&) { storedSerial_ = dsDigitalCertifserial_no->asString(); };
    dsDigitalCertif->beforeInsert = [this](Dataset&) { storedSerial_.clear(); };
    dsDigitalCertif->beforePost = [this](Dataset&) { checkSerial(); };

    auto* v = new QVBoxLayout(this);
    Label1 = vx::forms::heading(vx::forms::label(this, "Label1", "Certificate Digitale de Securitate"), 4);
    v->addWidget(Label1);
    Label2 = vx::forms::label(this, "Label2", "SerialNumber acceptate pt. accesare ANAF e-factura");
    v->addWidget(Label2);

    cxGrid1 = vx::forms::make<vx::ui::DataGrid>(this, "cxGrid1");
    cxGrid1->setDataset(dsDigitalCertif);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setNavigatorVisible(true);
    cxGrid1->navigator()->setVisibleButtons(vx::ui::Navigator::AllButtons);
    cxGrid1->setGroupingBoxVisible(false);  // the one list grid without a grouping box
    vx::ui::applyGridStyle(cxGrid1, QString::fromLatin1(TdmCon::GridTableViewStyleSheetDevExpress));
    cxGrid1->addColumn("serial_no", "serial_no", 560);
    vx::ui::TextCellDelegate::install(cxGrid1, "serial_no", {.upperCase = true});
    v->addWidget(cxGrid1, 1);
    resize(640, 520);
}

TfCertifDigitale::~TfCertifDigitale()
{
    if (fCertifDigitale == this)
        fCertifDigitale = nullptr;
}

void TfCertifDigitale::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}

void TfCertifDigitale::FormShow() { dsDigitalCertif->openOrRefresh(); }

// The ANAF client compares serial numbers exactly and accepts a certificate
// only when its number is listed once: blanks around the number and a second
// row with the same number would each make the certificate unusable without
// a word, so the row is stored in upper case without blanks, and a number
// already listed is refused.
void TfCertifDigitale::checkSerial()
{
    vx::data::Field& serial = *dsDigitalCertifserial_no;
    const QString clean = serial.asString().trimmed().toUpper();
    if (clean != serial.asString())
        serial.setString(clean);
    if (clean.isEmpty())
        throw vx::Error(QStringLiteral("Campul \"serial_no\" trebuie completat."));
    // A row that keeps its number adds no second one.
    if (dsDigitalCertif->state() == vx::data::DatasetState::Edit && clean == storedSerial_)
        return;
    vx::data::Dataset other("dsSerialNoExistent");
    other.setConnection(dsDigitalCertif->connection());
    other.setSql("select count(*) as n\nfrom digital_certif\nwhere serial_no = :pSerialNo");
    other.paramByName("pSerialNo").setValue(clean);
    other.addField("n", FieldType::LargeInt);
    other.open();
    if (other.fieldByName("n").asLargeInt() > 0)
        throw vx::Error(QString("Seria %1 este deja in lista.").arg(clean));
}
