#pragma once
// The declarations list: the e-Transport declarations from a start date on,
// each with the actions the log recorded for it. First tab: the declarations
// with their successful actions nested under each (newest first), exportable
// to a workbook; second tab: the declarations and, under them, every action
// of the selected one (oldest first, errors included). Nothing here edits data.
#include <QDate>
#include <QString>
#include <QWidget>

#include "platform/data/dataset.h"

class QLabel;
class QPushButton;

namespace vx::ui {
class PageControl;
class DataGrid;
class NullableDateEdit;
class SaveDialog;
}  // namespace vx::ui

class TfAnafETransp : public QWidget {
    Q_OBJECT
public:
    explicit TfAnafETransp(QWidget* parent = nullptr);
    ~TfAnafETransp() override;

    vx::data::Dataset* dsAnafETransp;            // first tab: declarations from pDataIncep on
    vx::data::Dataset* dsAnafETranspActiuniTot;  // first tab: every non-error action (nested level)
    vx::data::Dataset* dsAnafETranspTs2;         // second tab: declarations
    vx::data::Dataset* dsAnafETranspActiuni;     // second tab: actions of the selected declaration

    vx::ui::PageControl* cxPageControl1;
    QWidget* cxTabSheet1;  // "Notificari e-Transport"
    QWidget* cxTabSheet2;  // "Notificari e-Transport detaliat"

    QPushButton* Button1;  // "Cauta"
    vx::ui::NullableDateEdit* cxDateEditDataIncep;
    QPushButton* ButtonExpandeaza;
    QPushButton* ButtonRestrange;
    QPushButton* ButtonExportExcel;
    QLabel* LabelUltimulFisier;  // "Ultimul fisier exportat:"
    QLabel* LabelPathSaveFile;
    vx::ui::DataGrid* cxGrid1;

    QPushButton* ButtonCautaTs2;  // "Cauta"
    vx::ui::NullableDateEdit* cxDateEditDataIncepTs2;
    vx::ui::DataGrid* cxGrid2;  // declarations
    vx::ui::DataGrid* cxGrid3;  // actions of the selected declaration

    vx::ui::SaveDialog* SaveDialog1;

    void FormCreate();
    void Button1Click();
    void ButtonCautaTs2Click();
    void ButtonExpandeazaClick();
    void ButtonRestrangeClick();
    void ButtonExportExcelClick();
    void LabelPathSaveFileClick();

    // The first tab's search: declarations from the first tab's start date
    // and every non-error action, opened or read again.
    void Cauta();
    // For another window: searches, positions the list on the declaration
    // (stays where it was when the declaration is not listed) and shows the
    // window. True when the declaration was found.
    bool ShowDeclaration(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv);

private:
    void checkSearched();
};

extern TfAnafETransp* fAnafETransp;
