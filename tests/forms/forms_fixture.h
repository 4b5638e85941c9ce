#pragma once
// The documents workspace and its pickers over fresh copies of the demo
// databases, created as the start-up creates them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <functional>
#include <ostream>
#include <memory>
#include <string>

#include "anaf/dmprocanaf.h"
#include "app/dmcon.h"
#include "forms/fetransp.h"
#include "forms/flocalitatejudet.h"
#include "forms/ftransportatori.h"
#include "pg_env.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/dbeditors.h"
#include "platform/ui/dblookupcombo.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/navigator.h"

// Readable QString and QStringList values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(" ; ").toStdString() << ']'; }

class WorkspaceTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& db() const { return dbs->company(); }
    // Runs SQL on the company copy; `current_date` there is the server's.
    void exec(const std::string& statement) { vx::test::sql(db(), statement); }
    std::string value(const std::string& statement) { return vx::test::sqlValue(db(), statement); }

    // Presses "Cauta" (from `daysBack` days before today) and fails on an error box.
    void search(int daysBack = 30);
    // Makes a document current in the grid's dataset; false when it is not listed.
    bool selectDoc(const QString& nrDoc);
    void selectDecl(int scv);
    // A field of the current document or declaration, as text.
    QString doc(const char* field);
    QString decl(const char* field);

    // Runs `act` on the next modal dialog once it is shown, while `open` runs.
    static void withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act);

    std::string settingsLines;  // further lines of the settings file's [database], set before SetUp
    std::unique_ptr<vx::test::Databases> dbs;
    std::unique_ptr<vx::ui::MessageRecorder> boxes;
    TdmCon* con = nullptr;
    TfeTransp* ws = nullptr;
};
