// The "Mesaje ANAF" tab: ANAF's message list for the last days, one message
// per row, the current one in full below.
#include "forms/fetransp.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "forms/formkit.h"
#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/plainmemo.h"

using vx::data::Dataset;
using vx::forms::label;
using vx::forms::make;
using vx::ui::DataGrid;

QWidget* TfeTransp::buildMessagesTab()
{
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet2");
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    ButtonGetLista = vx::forms::button(tab, "ButtonGetLista", "Obtine lista mesaje", [this] { ButtonGetListaClick(); });
    Label27 = label(tab, "Label27", "Numarul de zile pentru care se afiseaza raspunsurile");
    ComboBoxNrZile = make<QComboBox>(tab, "ComboBoxNrZile");
    ComboBoxNrZile->addItems({"1", "2", "3", "5", "10", "30", "60"});
    ComboBoxNrZile->setCurrentIndex(0);
    top->addWidget(ButtonGetLista);
    top->addSpacing(12);
    top->addWidget(Label27);
    top->addWidget(ComboBoxNrZile);
    top->addStretch(1);
    v->addLayout(top);
    cxGrid2 = make<DataGrid>(tab, "cxGrid2");
    vx::forms::setupListGrid(cxGrid2, dsListaMsj, vx::forms::ListRows::BrowseOnly);
    cxGrid2->addColumn("mesaje", "mesaje", 1220, {.readOnly = true});
    v->addWidget(cxGrid2, 3);
    Memo2 = make<vx::ui::PlainMemo>(tab, "Memo2");
    v->addWidget(Memo2, 1);
    return tab;
}

void TfeTransp::ButtonGetListaClick()
{
    vx::BusyCursor busy;
    int statusCode = 0;
    QString statusText, content;
    fProcAnaf->GetListaMesaje_eTranspApi(v_eTranspMod, ComboBoxNrZile->currentText(), dmCon->glEuCuiNum, statusCode,
                                         statusText, content);
    Memo2->clear();
    if (statusCode != 200) {
        Memo2->appendPlainText("StatusCode=" + QString::number(statusCode));
        Memo2->appendPlainText("StatusText=" + statusText);
        // Only shown: read into the memo from UTF-8, half its room as text.
        Memo2->appendUtf8(u"ListaMesaje=", vx::ui::takeAsUtf8(content));
        return;
    }
    {
        // The grid stops following the table while it is filled, and follows it
        // again whatever the outcome.
        vx::data::ControlsPaused paused({dsListaMsj});
        fProcAnaf->ListaMesajeToDs_eTransp(content, *dsListaMsj);
    }
    // An answer without messages before any list was loaded leaves the table
    // closed: the grid and the memo stay empty.
    if (dsListaMsj->isActive())
        dsListaMsj->first();
}

void TfeTransp::dsListaMsjAfterScroll()
{
    Memo2->clear();
    Memo2->appendPlainText(dsListaMsj->fieldByName("mesaje").asString());
}
