#pragma once
// The articles with the codes e-Transport and e-Factura need (NC, CPV), their
// fiscal-risk flags, weights and other attributes: the articles sold in the
// last six months on one tab, every article on the other. Rows are edited in
// place; the code cells open the NC and CPV pickers.
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/data/dataset.h"
#include "platform/ui/textcelldelegate.h"

class QLabel;
class QPushButton;

namespace vx::ui {
class PageControl;
class DataGrid;
class SaveDialog;
}  // namespace vx::ui

namespace vx::forms {

class CodePicker;


}  // namespace vx::forms

class TfArticole : public QWidget {
    Q_OBJECT
public:
    explicit TfArticole(QWidget* parent = nullptr);
    ~TfArticole() override;

    vx::data::Dataset* dsArticoleUltimele6Luni;
    vx::data::Dataset* dsArticole;

    QLabel* Label1;  // "Articole"
    vx::ui::PageControl* PageControl1;
    QWidget* TabSheet1;  // sold in the last six months
    QWidget* TabSheet2;  // every article
    QPushButton* ButtonCautaArt6Luni;
    QPushButton* ButtonCautaArtToate;
    QPushButton* ButtonExportExcelArt6;
    QPushButton* ButtonExportExcelArtToate;
    QLabel* LabelUltimulFisierArt6;
    QLabel* LabelUltimulFisierArtToate;
    QLabel* LabelPathSaveFileArt6;
    QLabel* LabelPathSaveFileArtToate;
    vx::ui::DataGrid* cxGrid1;
    vx::ui::DataGrid* cxGrid2;
    vx::ui::SaveDialog* SaveDialog1;

    void FormCreate();
    void ButtonCautaArt6LuniClick();
    void ButtonCautaArtToateClick();
    void cxGrid1DBTableView1cod_cpvPropertiesButtonClick();
    void ButtonEdit();
    void cxGrid2DBTableView1cod_cpvPropertiesButtonClick();
    void cxGrid2DBTableView1cod_ncPropertiesButtonClick();
    void ButtonExportExcelArt6Click();
    void ButtonExportExcelArtToateClick();
    void LabelPathSaveFileArt6Click();
    void LabelPathSaveFileArtToateClick();

    // The SQL of the two lists.
    static const char* const kSqlUltimele6Luni;
    static const char* const kSqlToate;

private:
    // What a code pick reads from its picker and writes into an article.
    struct CodePick {
        vx::forms::CodePicker* (*picker)();
        const char* code;      // article field and picker field of the code
        const char* name;      // article field of the name
        const char* listName;  // picker field of the name
    };
    static const CodePick kCpvPick;
    static const CodePick kNcPick;
    void searchList(vx::data::Dataset* list);  // opens or refreshes one tab's list
    void pickCode(vx::data::Dataset* articles, const CodePick& pick);

    // One tab's export: its list, grid, path label and proposed file name.
    struct ExportTab {
        vx::data::Dataset* ds;
        vx::ui::DataGrid* grid;
        QLabel* pathLabel;
        const char* fileName;
    };
    void exportTab(const ExportTab& tab);

    vx::data::Dataset* makeList(const char* name, const char* sql);

    // One tab: its list, the names of its controls and their handlers.
    struct TabDef {
        const char* tabName;
        vx::data::Dataset* ds;
        const char* gridName;
        const char* searchName;
        const char* exportName;
        const char* captionName;
        const char* pathName;
        std::function<void()> onSearch;
        std::function<void()> onExport;
        std::function<void()> onPathClick;
        std::function<void()> onCpv;
        std::function<void()> onNc;
    };
    // The controls a tab was made of.
    struct TabControls {
        QWidget* tab;
        vx::ui::DataGrid* grid;
        QPushButton* search;
        QPushButton* exportButton;
        QLabel* caption;
        QLabel* path;
    };
    TabControls makeTab(TabDef def);
};

extern TfArticole* fArticole;
