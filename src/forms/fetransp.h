#pragma once
// The documents workspace: finds the documents that may need a UIT, keeps the
// e-Transport declarations of each document under the editing rules, and
// holds the controls of every ANAF action on them.
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "forms/chosendeclaration.h"
#include "forms/editrules.h"
#include "platform/data/dataset.h"
#include "platform/ui/plainmemo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace vx::ui {
class PageControl;
class DataGrid;
class SaveDialog;
class DbCheckBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
class DbMemo;
class Navigator;
class NullableDateEdit;
}  // namespace vx::ui

class TfeTransp : public QWidget {
    Q_OBJECT
public:
    explicit TfeTransp(QWidget* parent = nullptr);
    ~TfeTransp() override;

    // Environment segment handed to every e-Transport operation.
    QString v_eTranspMod;

    // ---- datasets (each data source is the dataset itself) ----
    vx::data::Dataset* dsDocETransport;
    vx::data::Dataset* dsouDocETransport;
    vx::data::Dataset* dsAnafETransp;
    vx::data::Dataset* dsouAnafETransp;
    vx::data::Dataset* dsDocPoz;
    vx::data::Dataset* dsouDocPoz;
    vx::data::Dataset* dseTranspTipOp;
    vx::data::Dataset* dsoueTranspTipOp;
    vx::data::MemTable* dsListaMsj;
    vx::data::MemTable* dsouListaMsj;

    // ---- layout ----
    vx::ui::PageControl* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* LabelTitlu;
    QLabel* LabelImportant;
    QPushButton* ButtonCauta;
    vx::ui::NullableDateEdit* cxDateEditCautaDoc;
    QSplitter* SplitterDoc;
    vx::ui::DataGrid* cxGrid1;
    vx::ui::PageControl* PageControl2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;

    // declaration editor
    QGroupBox* GroupBox1;
    vx::ui::Navigator* cxDBNavigator1;
    QPushButton* Button4;
    vx::ui::DbEdit* cxDBTextEditscv;
    vx::ui::DbMemo* cxDBMemo4;
    QPushButton* ButtonSendMail;
    QLabel* Label31;
    vx::ui::PlainMemo* Memo1;
    QPushButton* ButtonClear;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxTipOp;
    vx::ui::DbCheckBox* cxDBCheckBoxDeclPostAvarie;
    QLabel* Label28;
    QGroupBox* GroupBoxDateTransport;
    vx::ui::DbDateEdit* cxDBDateEditDateIncepTransp;
    vx::ui::DbMemo* cxDBMemoTrDen;
    vx::ui::DbMemo* cxDBMemoTrCod;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxTara;
    QPushButton* Button3;
    vx::ui::DbMemo* cxDBMemoNrVehicul;
    vx::ui::DbMemo* cxDBMemoNrRem1;
    vx::ui::DbMemo* cxDBMemoNrRem2;

    QComboBox* ComboBoxSelectLocStart;
    QLabel* LabelCodPtf;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxCodPtf;
    QLabel* LabelCodBirouVamal;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxCodBirouVamal;
    QPushButton* ButtonLocIncDesc;
    QGroupBox* GroupBoxLocIncarcare;
    vx::ui::DbMemo* cxDBMemoLiLocalit;
    QPushButton* Button1;
    vx::ui::DbMemo* cxDBMemoLiJudet;
    vx::ui::DbMemo* cxDBMemoLiStrada;
    vx::ui::DbMemo* cxDBMemoLiAlte;

    QComboBox* ComboBoxSelectLocFinal;
    QLabel* LabelCodPtfFinal;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxCodPtfFinal;
    QLabel* LabelCodBirouVamalFinal;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxCodBirouVamalFinal;
    QGroupBox* GroupBoxLocDescarcare;
    vx::ui::DbMemo* cxDBMemoLdLocalit;
    QPushButton* Button2;
    vx::ui::DbMemo* cxDBMemoLdJudet;
    vx::ui::DbMemo* cxDBMemoLdStrada;
    vx::ui::DbMemo* cxDBMemoLdAlte;

    QPushButton* ButtonTrimiteXml;
    QPushButton* ButtonStergere;
    QPushButton* ButtonPreluareStare;
    QPushButton* ButtonModifVehicul;

    // last action and vehicle change, shown read-only
    vx::ui::DbEdit* cxDBTextEditActiune;
    vx::ui::DbEdit* cxDBTextEditIndexIncarcare;
    vx::ui::DbEdit* cxDBDateEditDataIncarcare;
    vx::ui::DbEdit* cxDBTextEditStare;
    vx::ui::DbEdit* cxDBDateEditDataStare;
    vx::ui::DbMemo* cxDBMemoErrIncarcare;
    vx::ui::DbMemo* cxDBMemoErrStare;
    vx::ui::DbEdit* cxDBTextEditNrAutoModif;
    vx::ui::DbEdit* cxDBTextEditNrRem1Modif;
    vx::ui::DbEdit* cxDBTextEditNrRem2Modif;
    vx::ui::DbEdit* cxDBDateEditDataModifVehicul;
    vx::ui::DbEdit* cxDBTextEditObsModifVehicul;

    QGroupBox* GroupBoxTipConfirmare;
    vx::ui::DbLookupCombo* cxDBLookupComboBoxTipConf;
    QPushButton* ButtonTrimiteConfirmare;
    vx::ui::DbEdit* cxDBDateEdit2;
    vx::ui::DbEdit* cxDBTextEdit1;

    // positions
    QPushButton* ButtonExportExcel;
    QLabel* LabelUltimulFisier;
    QLabel* LabelPathSave;
    QLabel* Label30;
    vx::ui::DataGrid* cxGrid3;

    // ANAF messages
    QPushButton* ButtonGetLista;
    QLabel* Label27;
    QComboBox* ComboBoxNrZile;
    vx::ui::DataGrid* cxGrid2;
    vx::ui::PlainMemo* Memo2;

    // ---- handlers ----
    void FormCreate();
    void ButtonCautaClick();
    void ButtonClearClick();
    void dsAnafETranspAfterScroll();
    void cxDBLookupComboBoxTipOpPropertiesChange();
    void ComboBoxSelectLocStartChange();
    void ComboBoxSelectLocFinalChange();
    void dsAnafETranspBeforeInsert();
    void dsAnafETranspNewRecord();
    void dsAnafETranspAfterEdit();
    void dsAnafETranspBeforePost();
    void dsAnafETranspAfterPost();
    void cxDBCheckBoxDeclPostAvarieClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

    // ANAF actions on the current declaration; each answer goes into Memo1.
    // Each acts on the declaration highlighted when its button is pressed, as
    // it was shown then; without one (no row, a new row nothing was typed
    // into) it stops with "Completati informatiile de eTransport si tastati
    // commit !", and on a row with typed changes not saved with "tastati
    // commit !": an action never saves.
    vx::forms::ChosenDeclaration chosenDeclaration() const;
    // The UIT a vehicle change of `chosen` is sent with, as a fresh re-read
    // finds it (the journal of ANAF's answers recorded first). Raises when the
    // declaration is gone, changed by another user since `chosen` was shown,
    // confirmed or without UIT.
    QString vehicleChangeUit(vx::forms::ChosenDeclaration& chosen);
    void ButtonTrimiteXmlClick();
    void ButtonTrimiteConfirmareClick();
    void ButtonStergereClick();
    void ButtonPreluareStareClick();
    void ButtonModifVehiculClick();
    // ANAF's message list.
    void ButtonGetListaClick();
    void dsListaMsjAfterScroll();
    // Recent addresses of the operation type.
    void ButtonLocIncDescClick();
    // The UIT e-mail of the current declaration.
    void ButtonSendMailClick();
    // The positions' export and its path label.
    void ButtonExportExcelClick();
    void LabelPathSaveClick();
    // The declarations list on the current declaration; the help links.
    void Button4Click();
    void Label28Click();
    void Label30Click();
    void Label31Click();
    vx::ui::SaveDialog* SaveDialog1 = nullptr;  // the positions' export, made at its first use
    // The help web site's host; its documents' paths follow it.
    static constexpr const char* HelpSiteBaseUrl = "www.vorbalix.ro";

    // The state the last move set (none before the first move to a row).
    std::optional<vx::forms::DeclarationEditState> declarationEditState() const { return editState_; }

    // The two paragraphs shown after saving a declaration that has a UIT.
    static QString declaredTransportNotice();

private:
    // The editors of one end of the route; both ends share every rule, their
    // differences are these data.
    struct RouteEnd {
        QComboBox* kinds = nullptr;
        QGroupBox* address = nullptr;
        QLabel* ptfLabel = nullptr;
        vx::ui::DbLookupCombo* ptf = nullptr;
        QLabel* customsLabel = nullptr;
        vx::ui::DbLookupCombo* customs = nullptr;
        const char* addressColumn = nullptr;
        const char* ptfColumn = nullptr;
        const char* customsColumn = nullptr;
        std::vector<vx::forms::LocationKind> vx::forms::OperationRoute::*allowed = nullptr;
        bool emptiesTextOnRebuild = false;  // the start list forgets its text, the end list keeps it
        bool decidesLocIncDesc = false;     // the end's kind alone shows or hides "Locatii adresa"
    };

    // fetransp_search.cpp
    void buildDatasets();
    // fetransp_layout.cpp, fetransp_layout_editor.cpp, fetransp_messages.cpp
    void buildWindow();
    QWidget* buildDocumentsTab();
    QWidget* buildDeclarationEditor();
    QWidget* buildPositionsTab();
    QWidget* buildMessagesTab();

    // fetransp_route.cpp
    void hideRoute(RouteEnd& end);
    void showKind(RouteEnd& end, std::optional<vx::forms::LocationKind> kind);
    void rebuildKinds(RouteEnd& end, const vx::forms::OperationRoute& op);
    void kindRule(RouteEnd& end);
    void hideAllRouteEditors();
    void operationTypeRule(const QString& text);
    QString operationText() const;
    // fetransp_editstate.cpp
    void applyEditState(std::optional<vx::forms::DeclarationEditState> s);  // none: every control enabled
    void showNoDeclaration();                                               // the document has no declaration
    bool fieldFilled(const char* name) const;
    // The numbers (scv) of a document's declarations that have actions in the
    // log, also of declarations deleted since.
    std::vector<int> loggedNumbers(const QVariant& dataDoc, const QVariant& tipDoc, const QVariant& nrDoc) const;
    // fetransp_pickers.cpp
    void writeDeclaration(const std::vector<std::pair<const char*, QVariant>>& values);
    void pickLocality(const char* localitField, const char* judetField);

    // fetransp_actions.cpp: the four actions that call ANAF share one road;
    // their differences are data.
    struct AnafAction;
    void runAnafAction(const AnafAction& action);
    void checkAction(const AnafAction& action) const;
    // Records what the journal of ANAF's answers holds, re-reads the
    // declarations and makes `chosen` current again; never saves a row.
    // Stop: raises, naming it, when the declaration is gone or another user
    // changed it since `chosen` was taken, and then takes the re-read row as
    // the one the action goes on with; Stay: leaves the re-read where it is.
    enum class IfChanged { Stop, Stay };
    void rereadDeclaration(vx::forms::ChosenDeclaration& chosen, IfChanged ifChanged);
    void rereadDocuments(const vx::forms::ChosenDeclaration& chosen);
    bool declarationConfirmed() const;
    bool declarationHasUit() const;
    void requireSavedChanges() const;
    void requireOpenDeclarations();
    void actionStateGate() const;

    RouteEnd start_{};
    RouteEnd final_{};
    int ruleDepth_ = 0;  // rules are changing the kind lists: not the user's own change
    std::optional<vx::forms::DeclarationEditState> editState_;
    std::optional<int> editedScv_;  // the stored scv of the row being edited
};

extern TfeTransp* feTransp;
