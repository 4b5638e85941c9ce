#pragma once
// The e-Factura operations against the sandbox: the fixture of the ANAF
// client's tests plus a demo invoice and request helpers.
#include <QTemporaryDir>

#include "anaf_fixture.h"

namespace vx::anaf::test {

struct Doc {
    QDate dataDoc;
    QString tipDoc = "FactCI", nrDoc = "FCI-2001";
};

class EFactTest : public AnafTest {
protected:
    void SetUp() override;

    // The next answer of requests whose path matches the glob (any listener unless given).
    void answer(const std::string& path, int status, const std::string& body,
                const std::string& contentType = "application/json", const std::string& listener = "",
                vx::sandbox::HeaderList headers = {});
    // The anaf_e_fact row of the demo invoice: data_incarcare, index_incarcare, err_incarcare, stare.
    vx::test::Rows efactRow() const;
    std::string gen() const { return dbs_->general(); }

    Doc doc;
    QTemporaryDir tmp;
};

}  // namespace vx::anaf::test
