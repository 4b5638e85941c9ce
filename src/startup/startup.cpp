/*
 * Creates the program's modules from one static table that fixes both their names and their
 * creation order. moduleOrder derives the name list from that same table, so the two always agree.
 * Before the application object is built, takeStartArguments copies the command-line arguments and
 * strips them from argv. createModules then runs each factory with those arguments, registers
 * every object that was created, and reports a failed creation without stopping the rest.
 */
#include "startup/startup.h"

#include <QWidget>
#include <cstring>
#include <functional>

#include "anaf/dmprocanaf.h"
#include "anaf/fprocanaf.h"
#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "app/modules.h"
#include "forms/fanafetransp.h"
#include "forms/farticole.h"
#include "forms/fcertifdigitale.h"
#include "forms/fetransp.h"
#include "forms/fetransplocincdesc.h"
#include "forms/fgencpv.h"
#include "forms/fgennc.h"
#include "forms/flocalitatejudet.h"
#include "forms/fmailuit.h"
#include "forms/fmodifvehicul.h"
#include "forms/ftransportatori.h"
#include "platform/core/error.h"
#include "platform/ui/messagebox.h"
#include "services/fprocutile.h"

namespace vx::app {
namespace {

// create gets the start arguments, although among these modules only fMenueTransp uses them.
struct ModuleSpec {
    const char* name;
    std::function<QObject*(const QStringList&)> create;
};

const std::vector<ModuleSpec>& specs()
{
    // A function-local static, so the table is built once on first use, and the order of its
    // entries is the creation order.
    static const std::vector<ModuleSpec> s = {
        {"dmCon", [](const QStringList&) { return new TdmCon; }},
        {"fMenueTransp", [](const QStringList& args) { return new TfMenueTransp(args); }},
        {"feTransp", [](const QStringList&) { return new TfeTransp; }},
        {"fProcAnaf",
         [](const QStringList&) {
             auto* proc = new TfProcAnaf;
             // The ANAF operations decide; the user is asked and told here.
             proc->ask = [](const QString& text) {
                 // Questions from the ANAF operations default to No, so pressing Enter declines.
                 return vx::ui::MessageBox::question(text, vx::ui::DefaultAnswer::No);
             };
             proc->tell = [](const QString& text) { vx::ui::MessageBox::showError(text); };
             proc->inform = [](const QString& text) { vx::ui::MessageBox::showMessage(text); };
             return proc;
         }},
        {"fLocalitateJudet", [](const QStringList&) { return new TfLocalitateJudet; }},
        {"fTransportatori", [](const QStringList&) { return new TfTransportatori; }},
        {"fArticole", [](const QStringList&) { return new TfArticole; }},
        {"fGenCPV", [](const QStringList&) { return new TfGenCPV; }},
        {"fGenNC", [](const QStringList&) { return new TfGenNC; }},
        {"dmProcAnaf",
         [](const QStringList&) {
             // The connection needs fMenueTransp and fProcAnaf, which come earlier in this table;
             // if either is null, the journal is never recorded at login.
             auto* dm = new TdmProcAnaf;
             // What the journal of requests to ANAF holds from the last run is
             // recorded as soon as the company database is open, whatever the
             // rest of the login does; a journal that cannot be read is
             // reported and the login goes on.
             if (fMenueTransp && fProcAnaf)
                 QObject::connect(fMenueTransp, &TfMenueTransp::companyDatabaseOpen, fProcAnaf,
                                  [] { guard([] { fProcAnaf->recordJournal(); }); });
             return dm;
         }},
        {"fCertifDigitale", [](const QStringList&) { return new TfCertifDigitale; }},
        {"fProcUtile", [](const QStringList&) { return new TfProcUtile; }},
        {"fMailUIT", [](const QStringList&) { return new TfMailUIT; }},
        {"fAnafETransp", [](const QStringList&) { return new TfAnafETransp; }},
        {"feTranspLocIncDesc", [](const QStringList&) { return new TfeTranspLocIncDesc; }},
        {"fModifVehicul", [](const QStringList&) { return new TfModifVehicul; }},
    };
    return s;
}

}  // namespace

const QStringList& moduleOrder()
{
    // Filled once from specs(), so adding an entry to the table also adds its name here.
    static const QStringList order = [] {
        QStringList l;
        for (const ModuleSpec& s : specs())
            l << s.name;
        return l;
    }();
    return order;
}

QStringList takeStartArguments(int& argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // With exactly five arguments, argv[5] is the fifth one, the password; any other count leaves
    // argv and argc untouched for the application object to parse.
    if (arguments.size() == 5) {
        // Other local users can read the argument list; the copy above is
        // the only one kept.
        std::memset(argv[5], 0, std::strlen(argv[5]));
        argc = 1;
    }
    return arguments;
}

void createModules(const QStringList& arguments)
{
    for (const ModuleSpec& spec : specs()) {
        QObject* created = nullptr;
        // guard reports an exception and returns, so created stays null and that module is
        // skipped.
        guard([&] { created = spec.create(arguments); });
        if (created)
            registerModule(created);
    }
}

}  // namespace vx::app
