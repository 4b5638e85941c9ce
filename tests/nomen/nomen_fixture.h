#pragma once
// The articles window, the NC and CPV pickers and the certificates list over
// fresh copies of the demo databases, created as the start-up creates them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTabWidget>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/dmcon.h"
#include "forms/farticole.h"
#include "forms/fcertifdigitale.h"
#include "forms/fgencpv.h"
#include "forms/fgennc.h"
#include "pg_env.h"
#include "platform/ui/messagebox.h"

class QLineEdit;
namespace vx::ui {
class DataGrid;
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }

class NomenTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const std::string& statement) { vx::test::sql(dbs->company(), statement); }
    std::string value(const std::string& statement) { return vx::test::sqlValue(dbs->company(), statement); }
    void execGen(const std::string& statement) { vx::test::sql(dbs->general(), statement); }

    // An article, and a sales position of it `daysBack` days before today
    // (a doc row too) when `tipDoc` is given.
    void article(const std::string& name, const std::string& codCpv = "", const std::string& codNc = "");
    void sold(const std::string& name, const std::string& tipDoc, const std::string& date);

    // The `articol` values a list shows, in order.
    static QStringList names(vx::data::Dataset* ds);
    // Moves a list onto an article; fails the test when it is not listed.
    static void select(vx::data::Dataset* ds, const QString& articol);

    // Runs `act` on the next modal dialog once it is shown, while `open` runs.
    static void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    TdmCon* con = nullptr;
    TfArticole* art = nullptr;
    TfGenCPV* cpv = nullptr;
    TfGenNC* nc = nullptr;
    TfCertifDigitale* cert = nullptr;
};

// The line editor of the cell of `field` in the current row of `grid`,
// opened and focused; nullptr when none opened.
QLineEdit* openCellEditor(vx::ui::DataGrid* grid, const QString& field);
// Types into that cell in place of its text and leaves the cell (Return).
void typeCell(vx::ui::DataGrid* grid, const QString& field, const QString& text);
