/*
 * Drives the real workspace through a whole e-transport life cycle, as a user would: search and
 * pick a document, create a declaration, notify, fetch the state, correct, change the vehicle,
 * confirm, try the refused actions on a confirmed declaration, then create and delete a second
 * declaration and list the messages. Walker holds the state the steps pass along: the step name,
 * the document's date and type, the declaration's scv and UIT, and a count of uploads. The steps
 * in run must therefore keep their order. Each failed check is counted and reported with its
 * step's name. The walk stops early only when the workspace or the document is missing. runWalk
 * builds a Walker and returns its failure count.
 */
#include "walk.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "forms/fetransp.h"
#include "forms/fetransplocincdesc.h"
#include "forms/fmodifvehicul.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"

namespace vx::walk {
namespace {

using vx::ui::Navigator;

class Walker {
public:
    // The options, recorder and report are held by reference, so they must outlive the Walker.
    Walker(const WalkOptions& o, vx::ui::MessageRecorder& boxes, const Report& r) : o_(o), boxes_(boxes), r_(r) {}

    // Returns the number of failed checks; zero means every check passed.
    int run();

private:
    // ---- checks ----
    void check(bool ok, const QString& what)
    {
        // A passing check adds nothing. A failing check is counted and reported, and the walk goes
        // on.
        if (ok) return;
        ++failures_;
        // Each failure is prefixed with its step in brackets, e.g. "[notification] recorded
        // action: ...".
        r_.fail(QStringLiteral("[%1] %2").arg(step_, what));
    }
    void checkEq(const QString& actual, const QString& expected, const QString& what)
    {
        check(actual == expected, QStringLiteral("%1: \"%2\", expected \"%3\"").arg(what, actual, expected));
    }
    void checkStarts(const QString& actual, const QString& prefix, const QString& what)
    {
        // The actual text is cut to 300 characters in the message, since answer lines can hold
        // whole JSON bodies.
        check(actual.startsWith(prefix),
              QStringLiteral("%1: \"%2\" does not begin with \"%3\"").arg(what, actual.left(300), prefix));
    }
    void step(const QString& name)
    {
        step_ = name;
        // The report's step callback is optional and is called only when set.
        if (r_.step) r_.step(name);
        // Clearing here makes every error check cover only the boxes raised since this step began.
        boxes_.clear();
    }
    // No error box since the step began.
    void checkNoErrors() { check(boxes_.errors().isEmpty(), "error boxes: " + boxes_.errors().join(" | ")); }
    // Exactly these error boxes since the step began.
    void checkErrors(const QStringList& expected)
    {
        check(
            boxes_.errors() == expected,
            QStringLiteral("error boxes: [%1], expected [%2]").arg(boxes_.errors().join(" | "), expected.join(" | ")));
        // The boxes are cleared after comparing, so refusals expected here are not counted again
        // by a later checkNoErrors in the same step.
        boxes_.clear();
    }

    // ---- reading the windows and the database ----
    QString decl(const char* field) const { return feTransp->dsAnafETransp->fieldByName(field).asString(); }
    QString doc(const char* field) const { return feTransp->dsDocETransport->fieldByName(field).asString(); }
    QStringList memo1() const { return lines(feTransp->Memo1->toPlainText()); }
    // Builds the prefix the workspace memo uses for this declaration, e.g. "nrDoc=<nrDoc>, scv. 2"
    // when scv_ is 2.
    QString who() const { return QStringLiteral("nrDoc=%1, scv. %2").arg(o_.nrDoc).arg(scv_); }
    // The newest action row of the current declaration: actiune, uit, stare, index_incarcare, nr_auto.
    QStringList lastAction() const
    {
        // The newest row is chosen by cand. The four bound values follow the order of the
        // placeholders :d, :t, :n, :s. Callers read index 0 as actiune, 2 as stare and 4 as
        // nr_auto.
        return queryRow(
            "select actiune, uit, stare, index_incarcare, nr_auto from anaf_e_transp_actiuni\n"
            "where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = :s\n"
            "order by cand desc limit 1",
            {dataDoc_, tipDoc_, o_.nrDoc, scv_});
    }
    // Screenshots go into shotDir, named with the option's prefix followed by the given name.
    void shot(QWidget* w, const QString& name) { saveShot(w, o_.shotDir, o_.shotPrefix + name); }

    // ---- driving ----
    void search();
    bool selectDocument();
    void newDeclaration(const QString& trDen, const QString& nrAuto);
    void pickRecentAddresses();
    void post();
    void notify(const QString& expectedWord);
    void fetchState();
    void changeTransporter();
    void changeVehicle();
    void confirm();
    void confirmedRefusals();
    void deleteNotification();
    void listMessages();

    void click(QPushButton* b)
    {
        // A hidden or disabled button is reported as a failure but still clicked, so the step's
        // later checks show what the click did.
        check(b->isVisible() && b->isEnabled(), b->objectName() + " cannot be pressed");
        b->click();
        // Processing events lets the click's effects land before the caller checks them.
        QApplication::processEvents();
    }
    // Picks an entry of a kind list as the user does from its drop-down.
    void pickKind(QComboBox* kinds, const QString& text)
    {
        // findText gives -1 for a missing entry. That is reported, and setCurrentIndex(-1) then
        // leaves the list with no entry chosen.
        const int i = kinds->findText(text);
        check(i >= 0, kinds->objectName() + " does not offer " + text);
        kinds->setCurrentIndex(i);
        // setCurrentIndex does not emit textActivated, since Qt emits it only on a user's choice.
        // Emitting it by hand runs what a pick from the drop-down runs.
        emit kinds->textActivated(text);
    }
    void type(QWidget* editor, const QString& text)
    {
        // Selecting all first makes the typed text replace the editor's content rather than add to
        // it. An editor of any other type gets the keys as they are.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->selectAll();
        if (auto* m = qobject_cast<QPlainTextEdit*>(editor)) m->selectAll();
        QTest::keyClicks(editor, text);
    }

    const WalkOptions& o_;
    vx::ui::MessageRecorder& boxes_;
    const Report& r_;
    int failures_ = 0;
    QString step_;

    QDate today_;  // the database server's date
    // Together with tipDoc_, o_.nrDoc and scv_, this forms the key that lastAction and the
    // stored-row count bind.
    QDate dataDoc_;
    QString tipDoc_;
    // Set by newDeclaration from the inserted row, and read by who and lastAction.
    int scv_ = 0;
    // Set by notify. A correction must keep it, and the vehicle dialog's heading must show it.
    QString uit_;
    int uploads_ = 0;  // accepted uploads of this walk, for the message list
};

int Walker::run()
{
    step("login");
    check(feTransp && feTransp->isVisible(), "the workspace is not shown");
    // Without the workspace or the menu nothing else can be driven, so the walk returns the
    // failures so far.
    if (!feTransp || !fMenueTransp) return failures_;
    // The box is clicked only when it differs from the option. The check below then confirms the
    // click switched the route.
    if (fMenueTransp->CheckBoxUseAPI->isChecked() != o_.useAnafApi) fMenueTransp->CheckBoxUseAPI->click();
    check(dmCon->glUseAnafAPI == o_.useAnafApi, "the API check box did not choose the route");
    // The server's date is used, so the dates set below agree with the database's current_date.
    today_ = QDate::fromString(queryRow("select current_date").value(0), Qt::ISODate);

    search();
    // A missing document ends the walk, since every later step acts on it.
    if (!selectDocument()) return failures_;

    step("new declaration");
    newDeclaration("TRANS RAPID SRL", "CJ10TRR");
    shot(feTransp, "workspace-before-notification");

    step("notification");
    notify("notificare");
    shot(feTransp, "workspace-after-notification");

    step("state after the notification");
    fetchState();

    step("correction");
    changeTransporter();
    notify("corectie");
    step("state after the correction");
    fetchState();

    step("vehicle change");
    changeVehicle();
    step("state after the vehicle change");
    fetchState();

    step("confirmation");
    confirm();
    step("refusals of a confirmed declaration");
    confirmedRefusals();

    // A second declaration is needed because the first, once confirmed, refuses deletion in
    // confirmedRefusals.
    step("second declaration");
    newDeclaration("AUTO LOGISTIC SA", "B100ALG");
    step("second notification");
    notify("notificare");
    step("state after the second notification");
    fetchState();
    step("deletion");
    deleteNotification();

    step("messages");
    listMessages();
    return failures_;
}

void Walker::search()
{
    step("search");
    feTransp->PageControl1->setCurrentWidget(feTransp->TabSheet1);
    // The search date is set 30 days before the server's date.
    feTransp->cxDateEditCautaDoc->setValue(today_.addDays(-30));
    click(feTransp->ButtonCauta);
    checkNoErrors();
    // The search must leave the dataset active and not empty. If it lists nothing, selectDocument
    // fails as well.
    check(feTransp->dsDocETransport->isActive() && !feTransp->dsDocETransport->isEmpty(), "no document listed");
}

bool Walker::selectDocument()
{
    step("document");
    vx::data::Dataset* docs = feTransp->dsDocETransport;
    int row = -1;
    // Scans every row; if nrDoc appears more than once, the last match is used.
    for (int i = 0; i < docs->recordCount(); ++i)
        if (docs->valueAt(i, docs->fieldByName("nr_doc").index()).toString() == o_.nrDoc) row = i;
    check(row >= 0, o_.nrDoc + " is not listed");
    if (row < 0) return false;
    // As a click on the row does.
    vx::ui::DataGrid* grid = feTransp->cxGrid1;
    // The grid's row for a dataset row comes from shownRow. Setting the view's current index then
    // mimics a click on that row.
    grid->view()->setCurrentIndex(grid->view()->model()->index(grid->shownRow(row), 0));
    QApplication::processEvents();
    checkEq(doc("nr_doc"), o_.nrDoc, "current document");
    checkEq(doc("se_trimite"), "Trebuie UIT", "the document's need of a UIT");
    dataDoc_ = docs->fieldByName("data_doc").asDate();
    tipDoc_ = doc("tip_doc");
    return true;
}

void Walker::newDeclaration(const QString& trDen, const QString& nrAuto)
{
    TfeTransp* ws = feTransp;
    vx::data::Dataset* ds = ws->dsAnafETransp;
    // Counted before the insert because the new row's scv must be one more, e.g. 3 when two
    // declarations already exist.
    const int before = ds->recordCount();
    ws->cxDBNavigator1->button(Navigator::Insert)->click();
    checkNoErrors();
    check(ds->state() == vx::data::DatasetState::Insert, "no new declaration row");
    scv_ = ds->fieldByName("scv").asInteger();
    checkEq(QString::number(scv_), QString::number(before + 1), "scv of the new declaration");

    vx::ui::DbLookupCombo* op = ws->cxDBLookupComboBoxTipOp;
    // Chosen by key, as a pick from the list would be, then checked against the text the lookup
    // shows.
    op->choose(op->rowOfKey("30"));
    checkEq(op->shownText(), "30 - Transport pe teritoriul national", "operation type");
    ws->cxDBDateEditDateIncepTransp->setValue(today_);
    type(ws->cxDBMemoTrDen, trDen);
    type(ws->cxDBMemoTrCod, "RO11223344");
    ws->cxDBLookupComboBoxTara->choose(ws->cxDBLookupComboBoxTara->rowOfKey("RO"));
    type(ws->cxDBMemoNrVehicul, nrAuto);
    // Both ends of the route are addresses.
    pickKind(ws->ComboBoxSelectLocStart, "Locatie (adresa)");
    pickKind(ws->ComboBoxSelectLocFinal, "Locatie (adresa)");
    // isHidden tests each group's own flag, so a group on a page that is not shown still counts as
    // shown here.
    check(!ws->GroupBoxLocIncarcare->isHidden() && !ws->GroupBoxLocDescarcare->isHidden(),
          "the address groups are not shown");
    pickRecentAddresses();
    // Saved only after the addresses are copied, so the stored row holds them.
    post();
    checkEq(decl("tr_den"), trDen, "transporter");
    checkEq(decl("nr_auto"), nrAuto, "vehicle");
    checkEq(decl("uit"), "", "UIT of a new declaration");
    // Exactly one stored row must exist for this key.
    checkEq(queryRow("select count(*) from anaf_e_transp where data_doc = :d and tip_doc = :t and nr_doc = :n "
                     "and scv = :s",
                     {dataDoc_, tipDoc_, o_.nrDoc, scv_})
                .value(0),
            "1", "stored declaration");
}

void Walker::pickRecentAddresses()
{
    TfeTransp* ws = feTransp;
    check(ws->ButtonLocIncDesc->isVisible(), "\"Locatii adresa\" is not shown");
    // The callback runs while the picker is open. After Button6 is clicked, the checks below
    // expect the picker's chosen addresses copied into the declaration row.
    const bool shown = withModal([&] { ws->ButtonLocIncDesc->click(); },
                                 [&](QWidget* w) {
                                     TfeTranspLocIncDesc* picker = feTranspLocIncDesc;
                                     check(w == picker, "another window than the recent addresses picker");
                                     check(picker->dsLocInc->isActive() && picker->dsLocInc->recordCount() > 0,
                                           "no loading address offered");
                                     check(picker->dsLocDesc->isActive() && picker->dsLocDesc->recordCount() > 0,
                                           "no unloading address offered");
                                     // The loading place is the company's own warehouse, the unloading place the last
                                     // one listed.
                                     picker->dsLocInc->locate({"li_localit"}, {"Cluj-Napoca"});
                                     picker->dsLocDesc->last();
                                     shot(picker, "recent-addresses");
                                     picker->Button6->click();
                                 });
    check(shown, "the recent addresses picker was not shown");
    checkNoErrors();
    // Both non-empty and equal are required, so an empty copy of an empty pick does not pass.
    check(!decl("li_localit").isEmpty() && decl("li_localit") == feTranspLocIncDesc->pLiLocalitate,
          "loading locality not copied");
    check(!decl("ld_localit").isEmpty() && decl("ld_localit") == feTranspLocIncDesc->pLdLocalitate,
          "unloading locality not copied");
    checkEq(decl("li_judet"), feTranspLocIncDesc->pLiJudet, "loading county");
    checkEq(decl("ld_strada"), feTranspLocIncDesc->pLdStrada, "unloading street");
}

void Walker::post()
{
    feTransp->cxDBNavigator1->button(Navigator::Post)->click();
    QApplication::processEvents();
    checkNoErrors();
    // Browse state after the click shows the dataset left edit or insert. A refused save shows
    // here and, through its box, in checkNoErrors.
    check(feTransp->dsAnafETransp->state() == vx::data::DatasetState::Browse, "the declaration was not saved");
}

void Walker::notify(const QString& expectedWord)
{
    // Kept to check that a correction leaves the UIT unchanged.
    const QString oldUit = decl("uit");
    click(feTransp->ButtonTrimiteXml);
    checkNoErrors();
    const QStringList m = memo1();
    // One send writes one memo line: the answer, starting with who() and ", content={".
    check(m.size() == 1, QStringLiteral("%1 memo lines").arg(m.size()));
    checkStarts(m.value(0), who() + ", content={", "answer line");
    const QStringList a = lastAction();
    checkEq(a.value(0), expectedWord, "recorded action");
    uit_ = decl("uit");
    check(!uit_.isEmpty(), "the declaration has no UIT");
    checkEq(a.value(1), uit_, "UIT of the action row");
    // Only a first notification's answer must carry the new UIT. A correction must keep the UIT
    // the declaration already had.
    if (expectedWord == "notificare") {
        check(m.value(0).contains("\"UIT\":\"" + uit_ + "\""), "the answer line lacks the UIT");
    } else {
        checkEq(uit_, oldUit, "UIT after the correction");
    }
    checkEq(decl("actiune"), expectedWord, "last action shown");
    checkEq(decl("stare"), "", "state of a new action");
    // The documents grid shows the UIT.
    check(doc("uit").contains(uit_), "the documents list lacks the UIT");
    vx::ui::DataGrid* grid = feTransp->cxGrid1;
    const int col = grid->columnIndex("uit");
    // recNo is the dataset's position, and shownRow maps it to the grid. A grid without a uit
    // column gives col -1 and fails the check.
    const int row = grid->shownRow(feTransp->dsDocETransport->recNo());
    check(col >= 0 && grid->view()->model()->index(row, col).data().toString().contains(uit_),
          "the documents grid does not show the UIT");
    // Counted for listMessages, which expects at least one message per accepted upload.
    ++uploads_;
}

void Walker::fetchState()
{
    click(feTransp->ButtonPreluareStare);
    checkNoErrors();
    const QStringList m = memo1();
    // Fetching the state writes two lines: the update notice and the answer.
    check(m.size() == 2, QStringLiteral("%1 memo lines").arg(m.size()));
    checkEq(m.value(0), who() + ", stare actualizata", "first state line");
    checkStarts(m.value(1), who() + ", content={", "second state line");
    checkEq(decl("stare"), "ok", "state shown");
    checkEq(lastAction().value(2), "ok", "state stored");
}

void Walker::changeTransporter()
{
    TfeTransp* ws = feTransp;
    type(ws->cxDBMemoTrDen, "AUTO LOGISTIC SA");
    type(ws->cxDBMemoTrCod, "RO22334455");
    // An unsaved change is refused before anything is sent.
    ws->ButtonTrimiteXml->click();
    checkErrors({"tastati commit !"});
    post();
    // Saving a declaration that already has a UIT must show this notice. The boxes are then
    // cleared so the next step starts empty.
    check(boxes_.texts().contains(TfeTransp::declaredTransportNotice()), "no notice after saving a declared transport");
    boxes_.clear();
}

void Walker::changeVehicle()
{
    TfeTransp* ws = feTransp;
    const QString memoBefore = ws->Memo1->toPlainText();
    const QString partener = doc("partener");
    const bool shown =
        withModal([&] { click(ws->ButtonModifVehicul); },
                  [&](QWidget* w) {
                      TfModifVehicul* d = fModifVehicul;
                      check(w == d, "another window than the vehicle change dialog");
                      checkEq(d->Label8->text(), "UIT: " + uit_ + ", " + partener, "heading");
                      QTest::keyClicks(d->EditNrVehicul, "cj22nou");
                      checkEq(d->EditNrVehicul->text(), "CJ22NOU", "vehicle typed in small letters");
                      QTest::keyClicks(d->EditNrRem1, "cj92rem");
                      const QTime t = QTime::currentTime();
                      // Sets the server's date with the current hour and minute, and seconds set
                      // to 0.
                      d->cxDateEditDataModif->setValue(QDateTime(today_, QTime(t.hour(), t.minute(), 0), Qt::UTC));
                      QTest::keyClicks(d->MemoObs, "defectiune tehnica");
                      QTest::keyClick(d->MemoObs, Qt::Key_Return);
                      QTest::keyClicks(d->MemoObs, " la Turda");
                      // "defectiune tehnica", then Return, then " la Turda" must give one line, so
                      // the Return added no break.
                      checkEq(d->MemoObs->toPlainText(), "defectiune tehnica la Turda", "remark after Enter");
                      d->ButtonTrimiteModif->click();
                      const QStringList m = lines(d->MemoRaspunsAnaf->toPlainText());
                      check(m.size() == 1, QStringLiteral("%1 answer lines").arg(m.size()));
                      checkStarts(m.value(0), "Raspuns = {", "answer");
                      // An answer without "ExecutionStatus":0 fails the check and is reported
                      // whole.
                      check(m.value(0).contains("\"ExecutionStatus\":0"), "ANAF refused the change: " + m.value(0));
                      shot(d, "vehicle-change");
                      d->close();
                  });
    check(shown, "the vehicle change dialog was not shown");
    checkNoErrors();
    check(!fModifVehicul->isVisible(), "the dialog stays open");
    // Checked after closing: the dialog must have cleared its vehicle editor, and the workspace
    // memo must be as it was before the dialog.
    checkEq(fModifVehicul->EditNrVehicul->text(), "", "vehicle after closing");
    checkEq(ws->Memo1->toPlainText(), memoBefore, "answer memo of the workspace");
    checkEq(decl("actiune"), "modifVehicul", "last action shown");
    checkEq(decl("nr_auto_modif_vehicul"), "CJ22NOU", "new vehicle shown");
    checkEq(decl("nr_remorca_1_modif_vehicul"), "CJ92REM", "new trailer shown");
    checkEq(lastAction().value(4), "CJ22NOU", "new vehicle stored");
    ++uploads_;
}

void Walker::confirm()
{
    TfeTransp* ws = feTransp;
    vx::ui::DbLookupCombo* type = ws->cxDBLookupComboBoxTipConf;
    // The type is changed without saving, so the first press below is expected to refuse.
    type->choose(type->rowOfKey("10"));
    // Saving first: an unsaved confirmation type is refused.
    ws->ButtonTrimiteConfirmare->click();
    checkErrors({"tastati commit !"});
    post();
    // Any boxes raised by the save are cleared, so the press below is judged alone.
    boxes_.clear();
    click(ws->ButtonTrimiteConfirmare);
    checkNoErrors();
    const QStringList m = memo1();
    check(m.size() == 1, QStringLiteral("%1 memo lines").arg(m.size()));
    checkStarts(m.value(0), who() + ", content={", "answer line");
    checkEq(lastAction().value(0), "confirmare", "recorded action");
    // Confirmation is shown by data_incarcare_confirmare being filled.
    check(!decl("data_incarcare_confirmare").isEmpty(), "the declaration is not confirmed");
    ++uploads_;
}

void Walker::confirmedRefusals()
{
    TfeTransp* ws = feTransp;
    // The edit state disables all four; pressed all the same, each refuses.
    for (QPushButton* b :
         {ws->ButtonTrimiteXml, ws->ButtonTrimiteConfirmare, ws->ButtonStergere, ws->ButtonModifVehicul}) {
        check(!b->isEnabled(), b->objectName() + " is enabled on a confirmed declaration");
        // Emitting clicked reaches the handlers even on a disabled button, which
        // QAbstractButton::click would not do.
        emit b->clicked(false);
    }
    // One box per button, in the loop's order; the box from ButtonModifVehicul starts with a
    // capital N.
    checkErrors({"notificare deja confirmata", "notificare deja confirmata", "notificare deja confirmata",
                 "Notificare deja confirmata"});
    check(!fModifVehicul->isVisible(), "the vehicle change dialog was shown");
    // The state can still be fetched.
    check(ws->ButtonPreluareStare->isEnabled(), "\"Preluare stare\" is disabled");
    fetchState();
}

void Walker::deleteNotification()
{
    click(feTransp->ButtonStergere);
    checkNoErrors();
    const QStringList m = memo1();
    // A deletion writes two lines: the answer, then exactly "StatusCode=200".
    check(m.size() == 2, QStringLiteral("%1 memo lines").arg(m.size()));
    checkStarts(m.value(0), who() + ", content={", "answer line");
    checkEq(m.value(1), "StatusCode=200", "status line");
    const QStringList a = lastAction();
    checkEq(a.value(0), "stergere", "recorded action");
    // Both the deletion's action row and the declaration are left without a UIT.
    checkEq(a.value(1), "", "UIT of the deletion row");
    checkEq(decl("uit"), "", "UIT after the deletion");
    checkEq(decl("actiune"), "stergere", "last action shown");
    ++uploads_;
}

void Walker::listMessages()
{
    TfeTransp* ws = feTransp;
    ws->PageControl1->setCurrentWidget(ws->TabSheet2);
    // The message list is requested for the "1" day the box must already show.
    checkEq(ws->ComboBoxNrZile->currentText(), "1", "days chosen");
    click(ws->ButtonGetLista);
    checkNoErrors();
    vx::data::Dataset* list = ws->dsListaMsj;
    check(list->isActive(), "the message list is empty");
    if (!list->isActive()) return;
    // At least one message per counted upload. A full walk counts six: three notify calls, the
    // vehicle change, the confirmation and the deletion.
    check(list->recordCount() >= uploads_,
          QStringLiteral("%1 messages for %2 uploads").arg(list->recordCount()).arg(uploads_));
    check(list->recNo() == 0, "the list is not on its first message");
    // The detail memo must show the message of the current row, which is the first.
    checkEq(ws->Memo2->toPlainText(), list->fieldByName("mesaje").asString(), "message shown");
    check(ws->cxGrid2->shownRowCount() == list->recordCount(), "the grid does not show every message");
    shot(ws, "messages");
    // Leaves the workspace on its first page.
    ws->PageControl1->setCurrentWidget(ws->TabSheet1);
}

}  // namespace

int runWalk(const WalkOptions& options, vx::ui::MessageRecorder& boxes, const Report& report)
{
    // The Walker lives only for this call and holds references to the caller's options, recorder
    // and report.
    Walker w(options, boxes, report);
    return w.run();
}

}  // namespace vx::walk
