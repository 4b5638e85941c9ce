// The accepted certificates list: upper case, clean numbers, one row per
// number, and a fresh read at every showing.
#include <QApplication>

#include "nomen_fixture.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/groupingbox.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pagecontrol.h"

using vx::data::DatasetState;

TEST_F(NomenTest, TypedSerialNumbersAreStoredInUpperCaseWithoutBlanks)
{
    cert->resize(640, 520);
    cert->show();
    QApplication::setActiveWindow(cert);
    // Showing the window opens the dataset, and the navigator insert below needs an active
    // dataset.
    ASSERT_TRUE(cert->dsDigitalCertif->isActive());
    cert->cxGrid1->navigator()->trigger(vx::ui::Navigator::Insert);
    // The number is typed in lower case, so the stored "AB12CD" shows the grid upper-cases it.
    typeCell(cert->cxGrid1, "serial_no", "ab12cd");
    cert->cxGrid1->navigator()->trigger(vx::ui::Navigator::Post);
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    // Matching on upper(serial_no) finds the row even if it were stored unchanged, so the compared
    // text is what proves the case.
    EXPECT_EQ(value("select string_agg(serial_no, ',') from digital_certif where upper(serial_no) = 'AB12CD'"),
              "AB12CD");

    // Appending straight to the dataset skips the grid, so trimming and upper-casing also happen
    // on this path: "  ef34 " is stored as "EF34".
    cert->dsDigitalCertif->append();
    cert->dsDigitalCertifserial_no->setString("  ef34 ");
    cert->dsDigitalCertif->post();
    EXPECT_EQ(value("select count(*) from digital_certif where serial_no = 'EF34'"), "1");
}

TEST_F(NomenTest, SerialNumberAlreadyListedOrEmptyIsRefused)
{
    // Opens the list without showing the window.
    cert->FormShow();
    struct Case {
        const char* name;
        const char* serial;
        const char* message;
    };
    // The fixture already holds 1A2B3C4D, so the lower-case "1a2b3c4d" must still count as a
    // duplicate; a number of blanks only counts as empty.
    const Case cases[] = {
        {"duplicate", "1a2b3c4d", "Seria 1A2B3C4D este deja in lista."},
        {"blanks only", "   ", "Campul \"serial_no\" trebuie completat."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cert->dsDigitalCertif->append();
        cert->dsDigitalCertifserial_no->setString(c.serial);
        // Clearing here means only this post's messages are compared.
        boxes->clear();
        cert->cxGrid1->navigator()->trigger(vx::ui::Navigator::Post);
        EXPECT_EQ(boxes->errors(), QStringList({c.message}));
        // A refused post keeps the row in insert, so the user can correct it; the cancel drops it
        // before the next case.
        EXPECT_EQ(cert->dsDigitalCertif->state(), DatasetState::Insert);
        cert->dsDigitalCertif->cancel();
    }
    EXPECT_EQ(value("select count(*) from digital_certif"), "1");

    // A row that keeps its number saves; renaming onto a listed number does not.
    cert->dsDigitalCertif->append();
    cert->dsDigitalCertifserial_no->setString("FF01");
    cert->dsDigitalCertif->post();
    ASSERT_TRUE(cert->dsDigitalCertif->locate({"serial_no"}, {"FF01"}));
    cert->dsDigitalCertif->edit();
    // Renaming a row onto its own number, in another case, must not count as a duplicate of
    // itself.
    cert->dsDigitalCertifserial_no->setString("ff01");
    EXPECT_NO_THROW(cert->dsDigitalCertif->post());
    cert->dsDigitalCertif->edit();
    cert->dsDigitalCertifserial_no->setString("1A2B3C4D");
    // A direct post reports a refusal by throwing vx::Error, while a post through the navigator
    // shows a message.
    EXPECT_THROW(cert->dsDigitalCertif->post(), vx::Error);
    cert->dsDigitalCertif->cancel();
    EXPECT_EQ(value("select string_agg(serial_no, ',' order by serial_no) from digital_certif"), "1A2B3C4D,FF01");
}

TEST_F(NomenTest, EveryShowingReadsTheCurrentList)
{
    cert->show();
    QApplication::processEvents();
    EXPECT_EQ(cert->dsDigitalCertif->recordCount(), 1);
    // Written behind the window's back, as another workstation would.
    exec("insert into digital_certif (serial_no) values ('0A0B'), ('7788')");  // another workstation
    cert->hide();
    // Showing again must reread, so both new rows appear, listed in serial order.
    cert->show();
    QApplication::processEvents();
    QStringList serials;
    for (int r = 0; r < cert->dsDigitalCertif->recordCount(); ++r)
        serials << cert->dsDigitalCertif->valueAt(r, 0).toString();
    EXPECT_EQ(serials, QStringList({"0A0B", "1A2B3C4D", "7788"}));
}

TEST_F(NomenTest, TheCertificatesListAloneHasNoGroupingBox)
{
    cert->show();
    art->show();
    QApplication::processEvents();
    EXPECT_FALSE(cert->cxGrid1->groupingBox()->isVisible());
    EXPECT_TRUE(cert->cxGrid1->groupFields().isEmpty());
    for (vx::ui::DataGrid* g : {art->cxGrid1, art->cxGrid2}) {
        // Each grid sits on its own page, so its page must be current before its grouping box can
        // be visible.
        art->PageControl1->setCurrentWidget(g->parentWidget());
        QApplication::processEvents();
        EXPECT_TRUE(g->groupingBox()->isVisible()) << g->objectName().toStdString();
    }
}
