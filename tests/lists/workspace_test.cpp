// The workspace's jump to the declarations list, its positions' export and help links.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "../forms/forms_fixture.h"
#include "forms/fanafetransp.h"
#include "platform/export/gridexport.h"
#include "platform/shell/shell.h"
#include "platform/ui/savedialog.h"
#include "workbook.h"

namespace {

// Adds a declarations list form to the workspace fixture. It is created after the base SetUp and
// deleted before the base TearDown.
class WorkspaceLinksTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        list = new TfAnafETransp;
    }
    void TearDown() override
    {
        // The dialog hook is cleared before teardown, because the lambdas set in tests capture
        // that test's locals.
        vx::ui::SaveDialog::setTestAnswer({});
        delete list;
        WorkspaceTest::TearDown();
    }
    TfAnafETransp* list = nullptr;
};

TEST_F(WorkspaceLinksTest, HelpLinksOpenTheSitesDocumentsInTheBrowser)
{
    // Each help label must make exactly one shell open of its link in normal show mode, unlike the
    // hidden mode used for exported files.
    const std::vector<std::pair<QLabel*, QString>> cases = {
        {ws->Label28, "https://www.vorbalix.ro/help_quv/Ro_e_Transport.pdf"},
        {ws->Label30, "https://www.vorbalix.ro/help_quv/OPANAF_802_2022.pdf"},
        {ws->Label31, "https://www.vorbalix.ro/help_quv/Documentatie%20utilizare%20Vorbalix.html"},
    };
    for (const auto& [label, link] : cases) {
        // A fresh recorder per label, so each label's check sees only its own call.
        vx::shell::ShellRecorder shell;
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_EQ(shell.calls().size(), 1) << label->objectName().toStdString();
        EXPECT_EQ(shell.calls()[0].verb, "open");
        EXPECT_EQ(shell.calls()[0].target, link);
        EXPECT_EQ(shell.calls()[0].showCommand, vx::shell::ShowNormal);
    }
    EXPECT_TRUE(boxes->texts().isEmpty());
}

TEST_F(WorkspaceLinksTest, PositionsExportProposesTheDocumentsNumberWritesAndOpens)
{
    QTemporaryDir dir;
    QString proposed;
    QString answer = dir.filePath("poz.xlsx");
    int dialogs = 0;
    vx::ui::SaveDialog::setTestAnswer([&](const vx::ui::SaveDialog& d) {
        ++dialogs;
        proposed = d.fileName();
        return answer;
    });
    vx::shell::ShellRecorder shell;
    // Before any search there are no records, so the export refuses with an error and never opens
    // the dialog.
    ws->ButtonExportExcel->click();  // before any search
    EXPECT_EQ(boxes->errors(), QStringList({"Nu aveti inregistrari."}));
    EXPECT_EQ(dialogs, 0);

    search(30);
    ASSERT_TRUE(selectDoc("FCI-2001"));
    const int positions = ws->dsDocPoz->recordCount();
    ASSERT_GT(positions, 0);
    ws->ButtonExportExcel->click();
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join("\n").toStdString();
    // The proposed name is the common app-data folder plus a fixed prefix and the document number.
    EXPECT_EQ(proposed, vx::exporter::commonAppDataFolder() + "/ExportDocPozETransp_FCI-2001.xlsx");
    EXPECT_EQ(ws->LabelPathSave->text(), QDir::toNativeSeparators(answer));
    // A successful positions export opens the file right away, in hidden mode.
    ASSERT_EQ(shell.calls().size(), 1);
    EXPECT_EQ(shell.calls()[0].verb, "open");
    EXPECT_EQ(shell.calls()[0].target, ws->LabelPathSave->text());
    EXPECT_EQ(shell.calls()[0].showCommand, vx::shell::ShowHidden);

    const Sheet s = readWorkbook(answer);
    // One header row, starting with Scv, plus one row per position, all at outline level 0.
    ASSERT_EQ(int(s.rows.size()), positions + 1);
    EXPECT_EQ(s.rows[0].cells[0].text, "Scv");
    for (const Sheet::Row& r : s.rows) EXPECT_EQ(r.level, 0);

    // A document number that holds a "/" still names one file in the folder.
    exec("update doc_poz set nr_doc = 'FCI/2001' where nr_doc = 'FCI-2001'");
    exec("update doc set nr_doc = 'FCI/2001' where nr_doc = 'FCI-2001'");
    search(30);
    ASSERT_TRUE(selectDoc("FCI/2001"));
    answer.clear();  // cancelled: the label keeps the first file
    ws->ButtonExportExcel->click();
    // The slash becomes an underscore in the proposed name, keeping it a single file in the
    // folder.
    EXPECT_EQ(proposed, vx::exporter::commonAppDataFolder() + "/ExportDocPozETransp_FCI_2001.xlsx");
    EXPECT_EQ(ws->LabelPathSave->text(), QDir::toNativeSeparators(dir.filePath("poz.xlsx")));
    // The cancelled export makes no further shell call.
    EXPECT_EQ(shell.calls().size(), 1);
}

TEST_F(WorkspaceLinksTest, VeziActiuniShowsTheListOnTheCurrentDeclaration)
{
    // With nothing searched, Button4 reports that there are no actions and the list stays hidden.
    ws->Button4->click();
    EXPECT_EQ(boxes->errors(), QStringList({"Nu aveti ce actiuni sa vizualizati."}));
    EXPECT_FALSE(list->isVisible());

    // A document whose declarations were deleted gives the same error.
    exec("delete from anaf_e_transp_actiuni where nr_doc = 'AVC-1003'");
    exec("delete from anaf_e_transp where nr_doc = 'AVC-1003'");
    search(30);
    ASSERT_TRUE(selectDoc("AVC-1003"));
    boxes->clear();
    ws->Button4->click();
    EXPECT_EQ(boxes->errors(), QStringList({"Nu aveti ce actiuni sa vizualizati."}));

    ASSERT_TRUE(selectDoc("FCI-2001"));
    // With a saved declaration selected, the list opens positioned on its nr_doc and scv.
    selectDecl(1);
    boxes->clear();
    ws->Button4->click();
    EXPECT_TRUE(boxes->errors().isEmpty()) << boxes->errors().join("\n").toStdString();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->dsAnafETransp->fieldByName("nr_doc").asString(), "FCI-2001");
    EXPECT_EQ(list->dsAnafETransp->fieldByName("scv").asInteger(), 1);

    // A changed declaration must be saved first.
    ws->dsAnafETransp->edit();
    // A pending, unposted edit blocks the jump with an error.
    ws->dsAnafETransp->fieldByName("obs_confirmare").setString("altceva");
    boxes->clear();
    ws->Button4->click();
    EXPECT_EQ(boxes->errors(), QStringList({"tastati commit!"}));
    // Cancelling discards the pending edit left by this test.
    ws->dsAnafETransp->cancel();
}

}  // namespace
