// The transporter and locality pickers, alone and from the workspace's
// buttons.
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "forms_fixture.h"
#include "platform/ui/dbeditors.h"

namespace {

// The transporter name, vehicle, first trailer and second trailer as one value; == compares all
// four, and << prints them in failure messages.
struct Four {
    QString den, autoNr, rem1, rem2;
    bool operator==(const Four&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Four& f)
{
    return os << "{" << f.den.toStdString() << " | " << f.autoNr.toStdString() << " | " << f.rem1.toStdString()
              << " | " << f.rem2.toStdString() << "}";
}

// Reads the text the picker's four memo boxes show at the moment of the call.
Four shownBoxes(TfTransportatori* t)
{
    return {t->cxDBMemoDenTransp->text(), t->cxDBMemoNrAuto->text(), t->cxDBMemoNrRem1->text(),
            t->cxDBMemoNrRem2->text()};
}

}  // namespace

class PickerTest : public WorkspaceTest {
protected:
    // A mouse click on the row of the grid that is current.
    static void clickCurrentRow(vx::ui::DataGrid* grid)
    {
        // Maps the dataset's current record to the row the grid shows, which a filter can move,
        // and asserts that the row is visible. It then clicks the centre of that row's first cell.
        QTableView* v = grid->view();
        const int row = grid->shownRow(grid->dataset()->recNo());
        ASSERT_GE(row, 0);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, 0)).center());
    }
    // Shows the transporter picker with the inputs, runs `inside` while it is
    // open and presses OK; returns what the boxes showed when it opened.
    Four pickTransporter(const Four& in, const std::function<void()>& inside = {})
    {
        // The picker reads these four members as its inputs; after the dialog closes, results
        // reads the outputs from the same members.
        fTransportatori->pDenTransp = in.den;
        fTransportatori->pNrAuto = in.autoNr;
        fTransportatori->pNrRemorca1 = in.rem1;
        fTransportatori->pNrRemorca2 = in.rem2;
        Four shownAtOpen;
        // Once the dialog is shown, the boxes are captured before inside can move any list, then
        // OK closes the dialog.
        withModal([] { fTransportatori->exec(); },
                  [&](QWidget*) {
                      shownAtOpen = shownBoxes(fTransportatori);
                      if (inside)
                          inside();
                      fTransportatori->ButtonOK->click();
                  });
        return shownAtOpen;
    }
    Four results() const
    {
        return {fTransportatori->pDenTransp, fTransportatori->pNrAuto, fTransportatori->pNrRemorca1,
                fTransportatori->pNrRemorca2};
    }
};

// Each case opens the picker and expects the boxes at opening and after OK to match. For example,
// a missing transporter empties all four boxes, a second trailer without a first is dropped, and
// an unknown vehicle leaves its box empty while the trailers are still found.
TEST_F(PickerTest, TransporterPreselection)
{
    struct Case {
        const char* name;
        Four in, shown;
    };
    const Case cases[] = {
        {"everything found", {"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "CJ90REM"},
         {"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "CJ90REM"}},
        {"no transporter empties all boxes", {"", "CJ11TRR", "CJ91REM", "CJ90REM"}, {"", "", "", ""}},
        {"a second trailer without a first", {"TRANS RAPID SRL", "CJ11TRR", "", "CJ90REM"},
         {"TRANS RAPID SRL", "CJ11TRR", "", ""}},
        {"transporter last used 365 days ago", {"TRANS VECHI SRL", "CJ55VEC", "", ""}, {"", "", "", ""}},
        // The name is compared exactly; the plates are then searched in the lists
        // of the transporter that is current (the one of the case before).
        {"names compare exactly", {"trans rapid srl", "CJ11TRR", "", ""}, {"", "CJ11TRR", "", ""}},
        {"plates used in either trailer place", {"MAGYAR FUVAR KFT", "ABC-123", "XYZ-988", "XYZ-987"},
         {"MAGYAR FUVAR KFT", "ABC-123", "XYZ-988", "XYZ-987"}},
        {"an unknown vehicle does not stop the trailers", {"TRANS RAPID SRL", "B 999 XX", "CJ91REM", ""},
         {"TRANS RAPID SRL", "", "CJ91REM", ""}},
    };
    // The picker is not recreated between cases, so the transporter left current by one case is
    // still current in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pickTransporter(c.in), c.shown);
        EXPECT_EQ(results(), c.shown) << "OK returns the boxes";
    }
}

// What the caller may take after OK: only what the user chose in the picker.
TEST_F(PickerTest, OnlyTheUsersChoicesAreChosen)
{
    using Flags = std::vector<bool>;
    struct Case {
        const char* name;
        Four in;
        std::function<void()> inside;
        Four out;
        Flags chosen;  // transporter, vehicle, trailer 1, trailer 2
    };
    // Every plate here is in TRANS RAPID SRL's lists, so all four boxes are preselected.
    const Four rapid{"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "CJ90REM"};
    // Preselection alone chooses nothing. Moving to another transporter chooses all four slots and
    // fills its vehicle and one trailer, XYZ-987, leaving the second empty rather than repeating
    // the plate. A click on a row chooses only that slot, a filter that hides every transporter
    // chooses nothing, and Button3 chooses an empty second trailer.
    const Case cases[] = {
        {"everything preselected, nothing chosen", rapid, {}, rapid, {false, false, false, false}},
        {"a transporter the lists do not hold",
         {"TRANSPORT NOU SRL", "CJ01DMO", "", ""},
         {},
         {"", "", "", ""},
         {false, false, false, false}},
        {"another transporter takes one trailer, never one in both boxes",
         rapid,
         [] { fTransportatori->dsTransportatori->locate({"tr_den"}, {"MAGYAR FUVAR KFT"}); },
         {"MAGYAR FUVAR KFT", "ABC-123", "XYZ-987", ""},
         {true, true, true, true}},
        {"a click on the preselected transporter chooses it",
         rapid,
         [] { clickCurrentRow(fTransportatori->cxGrid1); },
         rapid,
         {true, false, false, false}},
        {"a click on the emptied second trailer's row chooses it",
         {"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "X"},
         [] { clickCurrentRow(fTransportatori->cxGrid4); },
         {"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "CJ90REM"},
         {false, false, false, true}},
        {"a transporter list filtered to nothing",
         rapid,
         [] { fTransportatori->cxGrid1->setFilterText(0, "zzz"); },
         rapid,
         {false, false, false, false}},
        {"Sterge chooses an empty trailer",
         rapid,
         [] { fTransportatori->Button3->click(); },
         {"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", ""},
         {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wrapper calls c.inside only when the case has one.
        pickTransporter(c.in, [&] {
            if (c.inside)
                c.inside();
        });
        // Removes the filter a case may have set, so it does not hide rows when the picker opens
        // again.
        fTransportatori->cxGrid1->clearFilter();
        const TfTransportatori::Chosen& k = fTransportatori->chosen;
        EXPECT_EQ(results(), c.out);
        EXPECT_EQ((Flags{k.transporter, k.vehicle, k.trailer1, k.trailer2}), c.chosen);
    }
}

// Opening with empty inputs fills the list. MAGYAR FUVAR KFT, last used 364 days ago, is listed;
// TRANS VECHI SRL, used 365 days ago, is not; TRANS RAPID SRL appears only once.
TEST_F(PickerTest, TransporterListsCoverTheLast365Days)
{
    pickTransporter({});
    QStringList names;
    for (int r = 0; r < fTransportatori->dsTransportatori->recordCount(); ++r)
        names << fTransportatori->dsTransportatori->valueAt(r, fTransportatori->dsTransportatoritr_den->index())
                     .toString();
    EXPECT_TRUE(names.contains("MAGYAR FUVAR KFT"));  // 364 days ago
    EXPECT_FALSE(names.contains("TRANS VECHI SRL"));  // 365 days ago
    EXPECT_EQ(names.count("TRANS RAPID SRL"), 1);
    // The code and country come from the transporter's latest declaration.
    exec("update anaf_e_transp set tr_cod = 'RO00000001' where nr_doc = 'FCI-1800'");
    pickTransporter({"TRANS RAPID SRL", "", "", ""});
    EXPECT_EQ(fTransportatori->dsTransportatoritr_cod->asString(), "RO11223344");
}

TEST_F(PickerTest, StergeEmptiesATrailerUntilItsListMoves)
{
    // Button2 and Button3 empty the first and second trailer boxes, and OK returns both empty, yet
    // the trailer list stays on CJ91REM.
    pickTransporter({"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", "CJ90REM"}, [] {
        fTransportatori->Button2->click();
        fTransportatori->Button3->click();
        EXPECT_EQ(fTransportatori->dsNrRemorca1Transp->fieldByName("nr_remorca").asString(), "CJ91REM")
            << "the list keeps its row";
    });
    EXPECT_EQ(results(), (Four{"TRANS RAPID SRL", "CJ11TRR", "", ""}));

    // After Button2, moving the first trailer list to CJ90REM fills the box again, and OK returns
    // that plate.
    pickTransporter({"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", ""}, [] {
        fTransportatori->Button2->click();
        fTransportatori->dsNrRemorca1Transp->locate({"nr_remorca"}, {"CJ90REM"});
        EXPECT_EQ(fTransportatori->cxDBMemoNrRem1->text(), "CJ90REM");
    });
    EXPECT_EQ(results().rem1, "CJ90REM");
}

TEST_F(PickerTest, ClosingWithoutOkKeepsTheInputs)
{
    fTransportatori->pDenTransp = "TRANS RAPID SRL";
    fTransportatori->pNrAuto = "CJ10TRR";
    // Rejecting the picker after moving the vehicle list returns Rejected and leaves pNrAuto at
    // its input, CJ10TRR.
    withModal([] { EXPECT_EQ(fTransportatori->exec(), QDialog::Rejected); },
              [](QWidget*) {
                  fTransportatori->dsNrAutoTransp->locate({"nr_auto"}, {"CJ11TRR"});
                  fTransportatori->reject();
              });
    EXPECT_EQ(fTransportatori->pNrAuto, "CJ10TRR");
}

// Button3 opens the picker with the declaration's values, which include no second trailer. OK,
// with vehicle CJ10TRR located, writes six fields into the edit buffer: name, code and country
// from the transporter, the vehicle, trailer 1 and a null trailer 2. The table keeps CJ11TRR until
// a post.
TEST_F(PickerTest, TransportatoriWritesSixFieldsIntoTheDeclaration)
{
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(2);  // TRANS RAPID SRL, CJ11TRR, CJ91REM; not sent, so editable
    Four shownAtOpen;
    withModal([&] { ws->Button3->click(); },
              [&](QWidget*) {
                  shownAtOpen = shownBoxes(fTransportatori);
                  fTransportatori->dsNrAutoTransp->locate({"nr_auto"}, {"CJ10TRR"});
                  fTransportatori->ButtonOK->click();
              });
    EXPECT_EQ(shownAtOpen, (Four{"TRANS RAPID SRL", "CJ11TRR", "CJ91REM", ""}));
    ASSERT_TRUE(ws->dsAnafETransp->isEditing());
    EXPECT_EQ(decl("tr_den"), "TRANS RAPID SRL");
    EXPECT_EQ(decl("tr_cod"), "RO11223344");
    EXPECT_EQ(decl("tr_cod_tara"), "RO");
    EXPECT_EQ(decl("nr_auto"), "CJ10TRR");
    EXPECT_EQ(decl("nr_remorca_1"), "CJ91REM");
    EXPECT_TRUE(ws->dsAnafETransp->fieldByName("nr_remorca_2").isNull());
    EXPECT_EQ(ws->cxDBMemoNrVehicul->toPlainText(), "CJ10TRR");
    EXPECT_EQ(value("select nr_auto from anaf_e_transp where nr_doc = 'FCE-3001' and scv = 2"), "CJ11TRR")
        << "nothing is saved until the user posts";
}

// A code the user corrected and has not saved yet stays when the picker,
// which found the declaration's transporter, is closed with OK and nothing
// chosen; a click on the transporter's row chooses that row's code.
TEST_F(PickerTest, TransporterPickerKeepsACorrectedCode)
{
    // The workspace is shown so that cxDBMemoTrCod can take focus for the typed keys.
    ws->resize(1280, 800);
    ws->show();
    search(30);
    ASSERT_TRUE(selectDoc("FCE-3001"));
    selectDecl(2);  // TRANS RAPID SRL, RO11223344, CJ11TRR, CJ91REM; editable
    // Ctrl+A selects the memo's text, so the typed code replaces it instead of being added to it.
    auto typeCode = [&](const QString& code) {
        ws->cxDBMemoTrCod->setFocus();
        QTest::keyClick(ws->cxDBMemoTrCod, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ws->cxDBMemoTrCod, code);
    };
    auto declared = [&] {
        return QStringList{decl("tr_den"),  decl("tr_cod"),       decl("tr_cod_tara"),
                           decl("nr_auto"), decl("nr_remorca_1"), decl("nr_remorca_2")};
    };
    typeCode("RO55555555");
    ASSERT_EQ(decl("tr_cod"), "RO55555555");
    const QStringList typed = declared();
    // OK with nothing chosen leaves all six fields as typed, including the corrected code.
    withModal([&] { ws->Button3->click(); }, [](QWidget*) { fTransportatori->ButtonOK->click(); });
    EXPECT_EQ(declared(), typed);
    EXPECT_EQ(ws->cxDBMemoTrCod->toPlainText(), "RO55555555");

    // Clicking the current transporter row chooses it, so its own code RO11223344 replaces the
    // typed one. The vehicle was not clicked and stays CJ11TRR.
    withModal([&] { ws->Button3->click(); },
              [](QWidget*) {
                  clickCurrentRow(fTransportatori->cxGrid1);
                  fTransportatori->ButtonOK->click();
              });
    EXPECT_EQ(decl("tr_den"), "TRANS RAPID SRL");
    EXPECT_EQ(decl("tr_cod"), "RO11223344");
    EXPECT_EQ(decl("nr_auto"), "CJ11TRR") << "the vehicle was not chosen";
    EXPECT_EQ(boxes->errors(), QStringList{});
}

// A transporter the lists do not hold: OK without a choice keeps what the
// user typed; choosing one writes its name with its own code and country,
// and one trailer.
TEST_F(PickerTest, AnUnknownTransporterKeepsWhatTheUserTyped)
{
    // BC-5001's declaration gets a transporter name the lists lack. OK without a choice keeps all
    // six typed values. Locating MAGYAR FUVAR KFT writes HU87654321, HU, ABC-123, trailer XYZ-987
    // and an empty second trailer.
    search(30);
    ASSERT_TRUE(selectDoc("BC-5001"));
    ws->dsAnafETransp->edit();
    ws->dsAnafETransp->fieldByName("tr_den").setString("TRANSPORT NOU SRL");  // typed, not saved yet
    ws->dsAnafETransp->fieldByName("tr_cod").setString("RO99887766");
    ws->dsAnafETransp->fieldByName("nr_auto").setString("CJ01DMO");
    ws->dsAnafETransp->fieldByName("nr_remorca_1").setString("CJ02DMO");
    auto declared = [&] {
        return QStringList{decl("tr_den"), decl("tr_cod"), decl("tr_cod_tara"), decl("nr_auto"),
                           decl("nr_remorca_1"), decl("nr_remorca_2")};
    };
    const QStringList typed = declared();
    withModal([&] { ws->Button3->click(); }, [&](QWidget*) { fTransportatori->ButtonOK->click(); });
    EXPECT_EQ(declared(), typed);

    withModal([&] { ws->Button3->click(); },
              [&](QWidget*) {
                  fTransportatori->dsTransportatori->locate({"tr_den"}, {"MAGYAR FUVAR KFT"});
                  fTransportatori->ButtonOK->click();
              });
    EXPECT_EQ(declared(), (QStringList{"MAGYAR FUVAR KFT", "HU87654321", "HU", "ABC-123", "XYZ-987", ""}));
    EXPECT_EQ(boxes->errors(), QStringList{});
}

// Button1 fills li_localit and li_judet, and Button2 fills ld_localit and ld_judet, from the
// locality located in the picker. After cancel, rejecting the picker neither starts an edit nor
// changes li_localit.
TEST_F(PickerTest, LocalityPickersWriteLoadingAndUnloadingPlaces)
{
    search(30);
    ASSERT_TRUE(selectDoc("BC-5001"));
    struct Case {
        QPushButton* button;
        const char* localitate;
        const char* localitField;
        const char* judetField;
        const char* judet;
    };
    const Case cases[] = {{ws->Button1, "Oradea", "li_localit", "li_judet", "Bihor"},
                          {ws->Button2, "Nadlac", "ld_localit", "ld_judet", "Arad"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localitate);
        withModal([&] { c.button->click(); },
                  [&](QWidget*) {
                      fLocalitateJudet->dsLocalitateJudet->locate({"localitate"}, {QString(c.localitate)});
                      fLocalitateJudet->ButtonOK->click();
                  });
        EXPECT_EQ(decl(c.localitField), c.localitate);
        EXPECT_EQ(decl(c.judetField), c.judet);
    }
    EXPECT_EQ(decl("li_strada"), "Str. Fabricii nr. 10") << "the street stays";

    // Closing the picker otherwise changes nothing.
    ws->dsAnafETransp->cancel();
    withModal([&] { ws->Button1->click(); }, [](QWidget*) { fLocalitateJudet->reject(); });
    EXPECT_FALSE(ws->dsAnafETransp->isEditing());
    EXPECT_EQ(decl("li_localit"), "Cluj-Napoca");
}

// A filter that hides the located row makes OK write nothing and show no error; the declaration
// stays as it was.
TEST_F(PickerTest, LocalityPickerFilteredToNothingChangesNothing)
{
    search(30);
    ASSERT_TRUE(selectDoc("BC-5001"));
    withModal([&] { ws->Button1->click(); },
              [&](QWidget*) {
                  fLocalitateJudet->dsLocalitateJudet->locate({"localitate"}, {QString("Oradea")});
                  fLocalitateJudet->cxGrid1->setFilterText(0, "nu exista");
                  fLocalitateJudet->ButtonOK->click();
              });
    fLocalitateJudet->cxGrid1->clearFilter();
    EXPECT_EQ(boxes->errors(), QStringList{});
    EXPECT_FALSE(ws->dsAnafETransp->isEditing());
    EXPECT_EQ(decl("li_localit"), "Cluj-Napoca");
    EXPECT_EQ(decl("li_judet"), "Cluj");
}

// Before the first search the declarations dataset is closed, so OK on the picker shows the
// dataset's own error box.
TEST_F(PickerTest, PickerOkBeforeTheFirstSearchReportsTheClosedDataset)
{
    withModal([&] { ws->Button1->click(); }, [](QWidget*) { fLocalitateJudet->ButtonOK->click(); });
    EXPECT_EQ(boxes->errors(), QStringList{"Cannot perform this operation on a closed dataset"});
}

TEST_F(PickerTest, CountyCodeLosesOneLeadingZero)
{
    // Opening once fills dsLocalitateJudet; the checks read it after the dialog has closed.
    withModal([] { fLocalitateJudet->exec(); }, [](QWidget*) { fLocalitateJudet->ButtonOK->click(); });
    auto* ds = fLocalitateJudet->dsLocalitateJudet;
    struct Case {
        const char* localitate;
        const char* cod;
    };
    // One leading zero is dropped, so 05 gives 5 while 12 stays 12; a locality whose county
    // matches nothing gets an empty code.
    const Case cases[] = {{"Oradea", "5"},       // Bihor, "05"
                          {"Cluj-Napoca", "12"}, // Cluj, "12"
                          {"Alba Iulia", "1"},   // county written "ALBA": matched without case
                          {"Chisinau", ""}};     // no such county
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localitate);
        ASSERT_TRUE(ds->locate({"localitate"}, {QString(c.localitate)}));
        EXPECT_EQ(ds->fieldByName("cod_num_judet").asString().toStdString(), c.cod);
    }
    // Ordered by locality.
    const int loc = ds->fieldByName("localitate").index();
    // Each row's localitate must sort no later than the next one, so the whole list is in order.
    for (int r = 1; r < ds->recordCount(); ++r)
        EXPECT_LE(ds->valueAt(r - 1, loc).toString(), ds->valueAt(r, loc).toString());
}

// A row inserted between two showings is counted in the second, so each exec reads the list again.
TEST_F(PickerTest, LocalityListIsReadAgainAtEveryShowing)
{
    withModal([] { fLocalitateJudet->exec(); }, [](QWidget*) { fLocalitateJudet->reject(); });
    const int rows = fLocalitateJudet->dsLocalitateJudet->recordCount();
    exec("insert into localitate_judet_tara (localitate, judet) values ('Beius', 'Bihor')");
    withModal([] { fLocalitateJudet->exec(); }, [](QWidget*) { fLocalitateJudet->reject(); });
    EXPECT_EQ(fLocalitateJudet->dsLocalitateJudet->recordCount(), rows + 1);
}
