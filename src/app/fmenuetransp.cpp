/*
 * Builds the main menu window by hand and drives the login. It has a cream header with the program
 * name and the database and user labels, a menu panel that stays hidden until login succeeds, and
 * a footer. FormCreate copies exactly five command-line arguments into dmCon's login context. The
 * first show runs FormShow, which logs the operator in on the company database, reads the ANAF
 * service URL, the company's codes and whether the operator has an OAuth2 row for eTransp, and
 * then reveals the menu. The buttons open registered modules by name, and a close goes through
 * only once the other windows' unsaved edits are settled.
 */
#include "app/fmenuetransp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/dmcon.h"
#include "app/modules.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/core/settings.h"
#include "platform/ui/unsavededits.h"

TfMenueTransp* fMenueTransp = nullptr;

namespace {

const char* const kCream = "#FFFBF0";

QFrame* panel(QWidget* parent, const char* name, const QRect& geometry, const char* background)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::NoFrame);
    f->setGeometry(geometry);
    if (background) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, QColor(background));
        f->setPalette(p);
    }
    return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, const QPoint& at, int pixelSize,
              const QColor& color)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->move(at);
    l->adjustSize();
    return l;
}

}  // namespace

TfMenueTransp::TfMenueTransp(const QStringList& arguments, QWidget* parent) : QWidget(parent), args_(arguments)
{
    setObjectName("fMenueTransp");
    fMenueTransp = this;
    setWindowTitle("fMenueTransp");
    setFixedSize(319, 311);

    ScrollBoxHeader = panel(this, "ScrollBoxHeader", QRect(0, 0, 319, 73), kCream);
    LabelNumeApp = label(ScrollBoxHeader, "LabelNumeApp", "e-Transport", QPoint(8, 4), 20, Qt::red);
    LabelBazaDate = label(ScrollBoxHeader, "LabelBazaDate", QString(), QPoint(8, 34), 12, Qt::black);
    LabelUser = label(ScrollBoxHeader, "LabelUser", QString(), QPoint(8, 52), 12, Qt::black);

    // The height is 311 - 73 - 24 = 214, which fills the space between the 73-pixel header and the
    // 24-pixel footer at y 287.
    ScrollBoxMenu = panel(this, "ScrollBoxMenu", QRect(0, 73, 319, 311 - 73 - 24), kCream);
    struct ButtonSpec {
        QPushButton** member;
        const char* name;
        const char* caption;
        void (TfMenueTransp::*handler)();
    };
    const ButtonSpec buttons[] = {
        {&ButtonDocETransp, "ButtonDocETransp", "Documente e-Transport", &TfMenueTransp::ButtonDocETranspClick},
        {&ButtonArticole, "ButtonArticole", "Articole", &TfMenueTransp::ButtonArticoleClick},
        {&ButtonCertifDigitale, "ButtonCertifDigitale", "Certificate digitale",
         &TfMenueTransp::ButtonCertifDigitaleClick},
        {&ButtonNotificariETransp, "ButtonNotificariETransp", "Notificari e-Transport",
         &TfMenueTransp::ButtonNotificariETranspClick},
    };
    // Each button is 25 pixels tall and y grows by 33, so the four buttons sit at 12, 45, 78 and
    // 111 with 8 pixels between them. The checkbox starts at x 157, level with the first button
    // and 10 pixels to the right of its edge at 147.
    int y = 12;
    for (const ButtonSpec& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), ScrollBoxMenu);
        button->setObjectName(b.name);
        button->setGeometry(8, y, 139, 25);
        QFont font = button->font();
        font.setPixelSize(11);
        button->setFont(font);
        // The member pointer is copied into the lambda because `b` refers to the local array,
        // which is gone by the time a click arrives.
        auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { vx::guard([&] { (this->*handler)(); }); });
        *b.member = button;
        y += 33;
    }
    CheckBoxUseAPI = new QCheckBox("foloseste API ANAF", ScrollBoxMenu);
    CheckBoxUseAPI->setObjectName("CheckBoxUseAPI");
    CheckBoxUseAPI->setGeometry(157, 12, 154, 25);
    connect(CheckBoxUseAPI, &QCheckBox::toggled, this, [this] { vx::guard([&] { CheckBoxUseAPIClick(); }); });

    ScrollBox1 = panel(this, "ScrollBox1", QRect(0, 311 - 24, 319, 24), nullptr);
    Label1 = label(ScrollBox1, "Label1", "Versiune V2 2024.10.28", QPoint(8, 4), 11, Qt::gray);

    // The menu stays hidden until FormShow has accepted the operator.
    ScrollBoxMenu->hide();
    vx::guard([this] { FormCreate(); });
}

// Reads args_[0] to args_[4]. Its callers call it only when the list has exactly five entries.
void TfMenueTransp::copyArguments()
{
    // Without a server or a database name the connection would go wherever
    // the machine's defaults point.
    if (args_[0].trimmed().isEmpty())
        throw vx::Error("Lipseste serverul bazei de date (argumentul 1).");
    if (args_[1].trimmed().isEmpty())
        throw vx::Error("Lipseste numele bazei de date (argumentul 2).");
    // Nothing is stored until both checks pass, so a rejected argument list leaves dmCon's context
    // as it was.
    dmCon->glServer = args_[0];
    dmCon->glDataBase = args_[1];
    dmCon->glPort = vx::strToInt(args_[2]);
    dmCon->glUser = args_[3];
    dmCon->glUserP = args_[4];
}

void TfMenueTransp::FormCreate()
{
    // With any other argument count nothing is copied here, and FormShow fills the context from
    // the settings and fixed values.
    if (args_.size() == 5)
        copyArguments();
}

void TfMenueTransp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // shownOnce_ is set before FormShow runs, so the login runs at most once per window, even when
    // it throws or the window is shown again.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    vx::guard([this] { FormShow(); });
}

void TfMenueTransp::closeEvent(QCloseEvent* event)
{
    // The working windows, hidden ones too: their edits would end with the program.
    QList<QWidget*> windows;
    // Collects every registered module that is a top-level widget other than this menu, visible or
    // not.
    for (const QString& name : vx::app::moduleNames()) {
        auto* w = qobject_cast<QWidget*>(vx::app::module(name));
        if (w && w != this && w->isWindow()) windows << w;
    }
    // When the user chooses to stay, the close is ignored and the program keeps running.
    if (!vx::ui::settleUnsavedEdits(windows)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // closed is emitted only after the close has been accepted.
    emit closed();
}

void TfMenueTransp::FormShow()
{
    vx::BusyCursor busy;
    // Hiding these first means a login that throws leaves the menu and labels hidden.
    LabelBazaDate->hide();
    LabelUser->hide();
    ScrollBoxMenu->hide();

    if (args_.size() == 5) {
        copyArguments();
    } else {
        dmCon->glServer = vx::Settings::companyServer();
        dmCon->glDataBase = "quv1";
        dmCon->glPort = 5432;
        dmCon->glUser = "QUV";
        dmCon->glUserP = "qpx";
    }

    // Only the company connection is pointed at the server, database and port here.
    dmCon->conQuv->setServer(dmCon->glServer);
    dmCon->conQuv->setDatabase(dmCon->glDataBase);
    dmCon->conQuv->setPort(dmCon->glPort);

    // Closing before the parameters are set makes open run the query again with the current
    // operator and password.
    dmCon->dsEmitent->close();
    dmCon->dsEmitent->paramByName("pEmitent").setString(dmCon->glUser);
    dmCon->dsEmitent->paramByName("pParola").setString(dmCon->glUserP);
    dmCon->dsEmitent->open();
    // Emitted after the first query is answered and before the empty check, so it fires for a
    // wrong password too.
    emit companyDatabaseOpen();
    // No row for this operator and password means the login is rejected. The throw skips every
    // step below.
    if (dmCon->dsEmitent->isEmpty()) throw vx::Error("User, password eronate.");

    LabelBazaDate->setText(dmCon->glDataBase);
    LabelBazaDate->adjustSize();
    LabelBazaDate->show();
    LabelUser->setText(dmCon->glUser);
    LabelUser->adjustSize();
    LabelUser->show();
    ScrollBoxMenu->show();

    dmCon->dsServiciiWebAnaf->open();
    try {
        // With no row the URL is left empty.
        dmCon->glUrlAnafContribuabili = dmCon->dsServiciiWebAnaf->isEmpty()
                                            ? QString()
                                            : dmCon->dsServiciiWebAnaf->fieldByName("base_url_serviciu_web").asString();
    } catch (...) {
        // The failure path does the same cleanup as the success path, so the general connection is
        // disconnected either way.
        dmCon->dsServiciiWebAnaf->close();
        dmCon->conQuvGen->disconnect();
        throw;
    }
    dmCon->dsServiciiWebAnaf->close();
    dmCon->conQuvGen->disconnect();

    dmCon->dsEu->open();
    // When the query returns no row, glEuCuiNum and glEu keep their earlier values.
    if (!dmCon->dsEu->isEmpty()) {
        dmCon->glEuCuiNum = dmCon->dsEu->fieldByName("cod_cci_num").asString();
        dmCon->glEu = dmCon->dsEu->fieldByName("eu").asString();
    }
    dmCon->dsEu->close();

    dmCon->dsOauth2Emitent->paramByName("pEmitent").setString(dmCon->glUser);
    dmCon->dsOauth2Emitent->paramByName("pServiciu").setString("eTransp");
    dmCon->dsOauth2Emitent->open();
    // Any row for this operator and the service "eTransp" turns API use on, and none turns it off.
    dmCon->glUseAnafAPI = !dmCon->dsOauth2Emitent->isEmpty();
    CheckBoxUseAPI->setChecked(dmCon->glUseAnafAPI);
    // setChecked emits toggled only when the state changes, so the box is read back into
    // glUseAnafAPI explicitly.
    CheckBoxUseAPIClick();
    dmCon->dsOauth2Emitent->close();
}

// Each name must match a registered module's objectName. showWindow does nothing for an unknown
// name.
void TfMenueTransp::ButtonDocETranspClick() { vx::app::showWindow("feTransp"); }
void TfMenueTransp::ButtonArticoleClick() { vx::app::showWindow("fArticole"); }
void TfMenueTransp::ButtonCertifDigitaleClick() { vx::app::showWindow("fCertifDigitale"); }
void TfMenueTransp::ButtonNotificariETranspClick() { vx::app::showWindow("fAnafETransp"); }

void TfMenueTransp::CheckBoxUseAPIClick() { dmCon->glUseAnafAPI = CheckBoxUseAPI->isChecked(); }
