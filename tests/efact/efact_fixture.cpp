/*
 * Sets up each e-Factura test on top of the ANAF client fixture. It dates the demo invoice three
 * days before the database's current date and empties the e-Factura tables. It also points the PDF
 * folder at the test's temporary directory and the OAuth address at the sandbox. answer scripts
 * one sandbox reply, and efactRow reads back the demo invoice's row.
 */
#include "efact_fixture.h"

#include "platform/core/settings.h"

#include <ctime>

namespace vx::anaf::test {

// Local times in these tests are those of Bucharest, whatever the machine's zone.
const bool kBucharest = [] {
    // tzset makes the C library reread TZ. Running both at static initialisation sets the zone
    // before any test computes a local time.
    qputenv("TZ", "Europe/Bucharest");
    tzset();
    return true;
}();

void EFactTest::SetUp()
{
    AnafTest::SetUp();
    // The date comes from the database's clock, so it agrees with dates the database itself
    // computes.
    doc.dataDoc = QDate::fromString(
        QString::fromStdString(vx::test::sqlValue(db(), "select current_date - 3")), Qt::ISODate);
    // The demo's e-Factura rows are left out: each test starts from empty tables.
    vx::test::sql(db(), "delete from anaf_e_fact; delete from anaf_e_fact_furn_msg; delete from anaf_e_fact_msg; "
                        "delete from anaf_e_fact_msg_toate");
    vx::Settings::setValue("anaf/pdfFolder", tmp.filePath("pdf"));
    vx::Settings::setValue("anaf/oauthBaseUrl", QString::fromStdString(sandbox().publicBaseUrl()));
}

void EFactTest::answer(const std::string& path, int status, const std::string& body,
                       const std::string& contentType, const std::string& listener,
                       vx::sandbox::HeaderList headers)
{
    vx::sandbox::ScriptedAnswer s;
    s.listener = listener;
    s.pathPattern = path;
    s.status = status;
    s.body = body;
    s.contentType = contentType;
    s.headers = std::move(headers);
    sandbox().script(s);
}

vx::test::Rows EFactTest::efactRow() const
{
    return vx::test::sql(db(), "select data_incarcare, index_incarcare, err_incarcare, stare from anaf_e_fact "
                               "where tip_doc = 'FactCI' and nr_doc = 'FCI-2001'");
}

}  // namespace vx::anaf::test
