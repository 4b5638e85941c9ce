/*
 * A modal dialog that composes an e-mail about a transport's UIT and sends it. On each
 * program-made showing, FormShow fills the two header labels, the recipient, the subject and the
 * message body from the public fields. The user may edit any of them before pressing the button.
 * send then re-reads the configuration and issuer rows, takes the outgoing mail settings from the
 * issuer row, passes the edited texts to SendMail_New, and reports the outcome in message boxes.
 * The dialog is accepted whether sending succeeded or failed, and done clears the three memos.
 */
#include "forms/fmailuit.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/messagebox.h"
#include "services/fprocutile.h"

TfMailUIT* fMailUIT = nullptr;

namespace {

// Formatted by the system locale's short date format, so the text depends on the machine's
// regional settings.
QString shortDate(const QDate& d) { return QLocale::system().toString(d, QLocale::ShortFormat); }

// A positive line count fixes the height at lineSpacing × lines + 14. For example, 16-pixel lines
// and 2 lines give 46 pixels. A count of 0 leaves the height free, so the message memo fills the
// stretching grid row.
QPlainTextEdit* memo(QWidget* parent, const char* name, int lines)
{
    auto* m = vx::forms::make<QPlainTextEdit>(parent, name);
    m->setTabChangesFocus(true);
    const int line = m->fontMetrics().lineSpacing();
    if (lines > 0)
        m->setFixedHeight(line * lines + 14);
    return m;
}

// Top-aligned so that each caption sits beside the first line of its memo.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return l;
}

}  // namespace

TfMailUIT::TfMailUIT(QWidget* parent) : QDialog(parent)
{
    setObjectName("fMailUIT");
    setWindowTitle("fMailUIT");
    setModal(true);
    fMailUIT = this;
    resize(640, 520);

    LabelPartener = vx::forms::label(this, "LabelPartener", QString());
    LabelDocument = vx::forms::label(this, "LabelDocument", QString());
    for (QLabel* l : {LabelPartener, LabelDocument}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setWordWrap(true);
    }
    MemoEmailAdr = memo(this, "MemoEmailAdr", 2);
    MemoSubiect = memo(this, "MemoSubiect", 2);
    MemoMesaj = memo(this, "MemoMesaj", 0);
    // Enter in a box breaks the line; only the button sends.
    ButtonTrimiteEmail =
        vx::forms::button(this, "ButtonTrimiteEmail", "Trimite e-mail", [this] { ButtonTrimiteEmailClick(); });
    ButtonTrimiteEmail->setAutoDefault(false);
    ButtonTrimiteEmail->setDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(caption("Catre: ", this), 0, 0);
    grid->addWidget(MemoEmailAdr, 0, 1);
    grid->addWidget(caption("Subiect: ", this), 1, 0);
    grid->addWidget(MemoSubiect, 1, 1);
    grid->addWidget(caption("Mesaj:", this), 2, 0);
    grid->addWidget(MemoMesaj, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonTrimiteEmail);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelPartener);
    layout->addWidget(LabelDocument);
    layout->addSpacing(6);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

TfMailUIT::~TfMailUIT()
{
    if (fMailUIT == this)
        fMailUIT = nullptr;
}

void TfMailUIT::FormShow()
{
    // Computed once because the document line, the subject and the body all use the same date.
    const QString docDate = shortDate(pDataDoc);
    LabelPartener->setText(pPartener);
    LabelDocument->setText(pTipDoc + ", " + "nr. " + pNrDoc + " din data " + docDate);
    MemoEmailAdr->setPlainText(pEmailAdr);
    MemoSubiect->setPlainText("UIT : " + pUIT + ", nr. vehicul : " + pNrVehicul + ", document : " + pTipDoc +
                              ", nr. " + pNrDoc + " din " + docDate);

    // The first line is glEu, or an empty line when dmCon does not exist.
    QStringList lines{
        dmCon ? dmCon->glEu : QString(),
        "Partener : " + pPartener,
        "Document : " + pTipDoc + ", nr. " + pNrDoc + " din " + docDate,
        "UIT : " + pUIT,
        "Data incep transport : " + shortDate(pDataIncepTransp),
        "Nr. vehicul : " + pNrVehicul,
    };
    // Fixed order. Loading and unloading places have no prefix because they arrive as whole lines.
    const std::pair<const QString*, const char*> optional[] = {
        {&pNrRemorca1, "Nr. remorca 1 : "},
        {&pNrRemorca2, "Nr. remorca 2 : "},
        {&pCodPtf, "Punct de trecere frontiera : "},
        {&pBirouVamal, "Birou vamal : "},
        {&pLocIncarcare, ""},
        {&pLocDescarcare, ""},
    };
    // Empty values add no line, so an empty trailer or border point leaves no "label : " line
    // behind.
    for (const auto& [value, prefix] : optional)
        if (!value->isEmpty())
            lines << QString::fromLatin1(prefix) + *value;
    MemoMesaj->setPlainText(lines.join('\n'));
}

void TfMailUIT::ButtonTrimiteEmailClick()
{
    // Any failure in send is shown to the user, and the dialog is still accepted afterwards.
    try {
        send();
    } catch (...) {
        vx::ui::handleCurrentException(this);
    }
    accept();
}

void TfMailUIT::send()
{
    // Checked first, because everything below reads from both modules.
    if (!dmCon || !fProcUtile)
        throw vx::Error("Modulele programului nu sunt create.");
    vx::BusyCursor busy;
    // Settings changed since the login count: both rows are read again.
    dmCon->dsConfigQuv->openOrRefresh();
    vx::data::Dataset* em = dmCon->dsEmitent;
    // The login name and password are set only when the issuer row is not open yet. Later
    // refreshes reuse the parameters already set.
    if (!em->isActive()) {
        em->paramByName("pEmitent").setValue(dmCon->glUser);
        em->paramByName("pParola").setValue(dmCon->glUserP);
    }
    em->openOrRefresh();

    const QString user = em->fieldByName("em_outgoing_email_user").asString();
    // The sender is the outgoing mail user, unless that field is null, in which case em_email_adr
    // is used. The login user passed is still the field's own value.
    const QString from = em->fieldByName("em_outgoing_email_user").isNull()
                             ? em->fieldByName("em_email_adr").asString()
                             : user;
    fProcUtile->SendMail_New(em->fieldByName("em_outgoing_email_server").asString(),
                             em->fieldByName("em_outgoing_email_port").asInteger(),
                             em->fieldByName("em_outgoing_email_secure").asBoolean(),
                             em->fieldByName("em_outgoing_email_psw").asString(), user, from,
                             MemoEmailAdr->toPlainText(), MemoSubiect->toPlainText(), MemoMesaj->toPlainText(),
                             QString());
    // da_nu_transmis marks success. Otherwise each line of emailServerMessage appears in its own
    // message box, after "Eroare".
    if (fProcUtile->da_nu_transmis) {
        vx::ui::MessageBox::showMessage("S-a transmis");
        return;
    }
    for (const QString& line : fProcUtile->emailServerMessage)
        vx::ui::MessageBox::showMessage("Eroare" + line);
}

void TfMailUIT::FormClose()
{
    // Only the memos are cleared. FormShow resets the labels and refills every memo on the next
    // showing.
    MemoEmailAdr->clear();
    MemoSubiect->clear();
    MemoMesaj->clear();
}

void TfMailUIT::done(int result)
{
    // Every exit path, including Escape and closing the window, clears the composed mail before
    // the dialog hides.
    vx::guard([this] { FormClose(); });
    QDialog::done(result);
}

void TfMailUIT::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refilling only on program-made shows keeps the user's edits when the window system re-shows
    // the dialog.
    if (!event->spontaneous())
        vx::guard([this] { FormShow(); });
}
