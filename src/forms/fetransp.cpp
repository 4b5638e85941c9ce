// The documents workspace's creation. What it does is spread over files named
// for what they hold:
//   fetransp_layout.cpp         the window, the documents grid, the positions tab
//   fetransp_layout_editor.cpp  the declaration editor's controls
//   fetransp_search.cpp         the datasets and the search ("Cauta")
//   fetransp_editstate.cpp      edit state, new rows, the notice after saving
//   fetransp_route.cpp          the route kinds of the start and the end
//   fetransp_actions.cpp        the ANAF actions (Notificare/Corectie, ...)
//   fetransp_messages.cpp       the "Mesaje ANAF" tab
//   fetransp_pickers.cpp        locality, transporter and recent-address pickers
//   fetransp_mail.cpp           "E-mail (UIT)"
//   fetransp_export.cpp         the positions' export and its path label
//   fetransp_links.cpp          "Vezi actiuni" and the help links
#include "forms/fetransp.h"

#include <QDate>

#include "forms/formkit.h"
#include "platform/core/error.h"
#include "platform/ui/dateedit.h"

TfeTransp* feTransp = nullptr;

TfeTransp::TfeTransp(QWidget* parent) : QWidget(parent)
{
    setObjectName("feTransp");
    feTransp = this;
    setWindowTitle("feTransp");
    buildDatasets();
    buildWindow();
    FormCreate();
}

TfeTransp::~TfeTransp()
{
    if (feTransp == this)
        feTransp = nullptr;
}


void TfeTransp::FormCreate()
{
    v_eTranspMod = "prod";
    cxDateEditCautaDoc->setValue(QDate::currentDate().addDays(-30));
    showNoDeclaration();
    vx::guard([this] { dseTranspTipOp->open(); });
}
