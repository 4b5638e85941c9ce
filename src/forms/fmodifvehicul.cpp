/*
 * A modal dialog that sends a vehicle change for a declared transport to the e-Transport API
 * through fProcAnaf. The request carries the new truck and trailer plates, the date and time of
 * the change, remarks and an after-accident flag. The date defaults to the current time only once,
 * in the constructor, and FormClose empties it, so later showings start with an empty date.
 * Pressing the send button gets the UIT through feTransp from shownDeclaration, calls
 * ModifVehicul_eTranspApi, and writes the HTTP answer or the error text into the answer memo. The
 * memo for remarks filters out Enter, and the dialog clears every editor whenever it closes.
 */
#include "forms/fmodifvehicul.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "forms/fetransp.h"
#include "forms/formkit.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/plainmemo.h"

TfModifVehicul* fModifVehicul = nullptr;

namespace {

// Registration plates are written in capitals, whatever the user types.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites every edit into capitals and always accepts it, so "b 123 abc" becomes "B 123 ABC"
    // as it is typed.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLineEdit* plateEditor(QWidget* parent, const char* name)
{
    auto* e = vx::forms::make<QLineEdit>(parent, name);
    // The validator is parented to the editor and is deleted with it.
    e->setValidator(new UpperCaseValidator(e));
    return e;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}  // namespace

TfModifVehicul::TfModifVehicul(QWidget* parent) : QDialog(parent)
{
    setObjectName("fModifVehicul");
    setWindowTitle("fModifVehicul");
    setModal(true);
    fModifVehicul = this;
    resize(620, 520);

    Label1 = vx::forms::label(this, "Label1", "Modificare vehicul");
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    Label1->setFont(titleFont);
    Label1->setStyleSheet("color: #c00000;");

    Label8 = vx::forms::label(this, "Label8", "UIT, partener");
    QFont bold = Label8->font();
    bold.setBold(true);
    Label8->setFont(bold);
    Label8->setWordWrap(true);

    EditNrVehicul = plateEditor(this, "EditNrVehicul");
    EditNrRem1 = plateEditor(this, "EditNrRem1");
    EditNrRem2 = plateEditor(this, "EditNrRem2");

    cxDateEditDataModif = vx::forms::make<vx::ui::NullableDateEdit>(this, "cxDateEditDataModif");
    cxDateEditDataModif->setWithTime(true);
    cxDateEditDataModif->setToolTip("Indica data si momentul de timp la care modificarea vehiculului va avea loc");
    cxDateEditDataModif->setMinimumWidth(200);
    auto* noteDataModif = new QLabel("(Data si momentul de timp la care modificarea vehiculului va avea loc.)", this);
    noteDataModif->setWordWrap(true);

    CheckBoxPostAvarieAnaf = vx::forms::make<QCheckBox>(this, "CheckBoxPostAvarieAnaf", "PostAvarieAnaf");

    MemoObs = vx::forms::make<QPlainTextEdit>(this, "MemoObs");
    MemoObs->setTabChangesFocus(true);
    // Lets eventFilter swallow Enter in the remarks memo.
    MemoObs->installEventFilter(this);
    MemoObs->setFixedHeight(60);

    // Enter in an editor must not send: the button is never the default one.
    ButtonTrimiteModif =
        vx::forms::button(this, "ButtonTrimiteModif", "Trimite modificarea", [this] { ButtonTrimiteModifClick(); });

    MemoRaspunsAnaf = vx::forms::make<vx::ui::PlainMemo>(this, "MemoRaspunsAnaf");
    MemoRaspunsAnaf->setPlainText(QString());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;
    grid->addWidget(caption("Numar vehicul *", this), row, 0);
    grid->addWidget(EditNrVehicul, row++, 1);
    grid->addWidget(caption("Nr. remorca 1", this), row, 0);
    grid->addWidget(EditNrRem1, row++, 1);
    grid->addWidget(caption("Nr. remorca 2", this), row, 0);
    grid->addWidget(EditNrRem2, row++, 1);
    grid->addWidget(caption("Data modificare vehicul * ", this), row, 0);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);  // the grid's own spacing is not passed on to a nested row
    dateRow->addWidget(cxDateEditDataModif);
    dateRow->addWidget(noteDataModif, 1);
    grid->addLayout(dateRow, row++, 1);
    grid->addWidget(CheckBoxPostAvarieAnaf, row++, 1);
    auto* obsCaption = caption("Observatii", this);
    obsCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(obsCaption, row, 0);
    grid->addWidget(MemoObs, row++, 1);
    grid->setColumnStretch(1, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(ButtonTrimiteModif);
    buttonRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label8);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addLayout(buttonRow);
    layout->addWidget(new QLabel("Raspuns ANAF", this));
    layout->addWidget(MemoRaspunsAnaf, 1);

    // Runs only here, so the current-time default applies to the first showing alone.
    FormCreate();
}

TfModifVehicul::~TfModifVehicul()
{
    if (fModifVehicul == this) fModifVehicul = nullptr;
}

void TfModifVehicul::FormCreate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    // Keeps whole seconds and drops milliseconds. The local wall-clock digits are tagged as UTC
    // without conversion, so 14:05:33.812 local becomes 14:05:33 UTC.
    cxDateEditDataModif->setValue(QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC));
}

void TfModifVehicul::FormShow() { Label8->setText("UIT: " + pUIT + ", " + pPartener); }

void TfModifVehicul::ButtonTrimiteModifClick()
{
    // "D" when the box is ticked, otherwise an empty string.
    const QString declPostAvarie = CheckBoxPostAvarieAnaf->isChecked() ? QStringLiteral("D") : QString();
    try {
        vx::BusyCursor busy;
        // All three modules are needed below, and a missing one ends the attempt with an error
        // line in the answer memo.
        if (!feTransp || !fProcAnaf || !dmCon) throw vx::Error("Modulele programului nu sunt create.");
        // Each send acts on the transport handed over, as the workspace reads
        // it now: never on another declaration, never with a UIT read before,
        // never on one another user changed since the dialog showed it.
        vx::forms::ChosenDeclaration chosen = shownDeclaration;
        const QString uit = feTransp->vehicleChangeUit(chosen);
        // An empty editor gives an invalid date-time, sent as a null value.
        const QDateTime dataModificare = cxDateEditDataModif->value().toDateTime();
        // Filled by the API call with the HTTP status, its text and the response body.
        int statusCode = 0;
        QString statusText, content;
        // The plates are sent as typed, already capitalised, and empty trailer fields go out as
        // empty strings.
        fProcAnaf->ModifVehicul_eTranspApi(feTransp->v_eTranspMod, dmCon->glEuCuiNum, chosen.dataDoc, chosen.tipDoc,
                                           chosen.nrDoc, chosen.scv, uit, dataModificare, EditNrVehicul->text(),
                                           EditNrRem1->text(), EditNrRem2->text(), MemoObs->toPlainText(),
                                           declPostAvarie, statusCode, statusText, content);
        // From here on the answer is only shown: held as UTF-8 while the
        // memo reads it, half its room as text.
        const QByteArray answer = vx::ui::takeAsUtf8(content);
        // Cleared only after a call returns normally. On an exception, the error line is appended
        // after whatever the memo already held.
        MemoRaspunsAnaf->clear();
        // Status 200 shows "Raspuns = " followed by the body. Any other code also shows the status
        // code and status text before the body.
        if (statusCode == 200)
            MemoRaspunsAnaf->appendUtf8(u"Raspuns = ", answer);
        else
            MemoRaspunsAnaf->appendUtf8(
                "EROARE HTTP : StatusCode=" + QString::number(statusCode) + ", StatusText=" + statusText + ", content=",
                answer);
    } catch (const std::exception& e) {
        // Only std::exception is caught here, and its message is appended to the memo.
        MemoRaspunsAnaf->appendPlainText("EROARE : " + vx::exceptionMessage(e));
    }
}

void TfModifVehicul::FormClose()
{
    // Clearing the date too means the next showing starts with no date chosen.
    EditNrVehicul->clear();
    EditNrRem1->clear();
    EditNrRem2->clear();
    MemoObs->clear();
    MemoRaspunsAnaf->clear();
    cxDateEditDataModif->clear();
}

void TfModifVehicul::done(int result)
{
    // Every exit path clears the editors and the previous answer before the dialog hides.
    vx::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TfModifVehicul::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only program-made shows refresh the UIT and partner line.
    if (!event->spontaneous()) vx::guard([this] { FormShow(); });
}

bool TfModifVehicul::eventFilter(QObject* watched, QEvent* event)
{
    // The remark is one paragraph: Enter neither breaks the line nor sends.
    if (watched == MemoObs && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes both the main Return key and the keypad Enter, so the memo never
        // sees them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}
