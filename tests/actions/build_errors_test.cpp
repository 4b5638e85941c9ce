// A declaration that the database cannot turn into a request ANAF accepts:
// "Notificare/Corectie" shows the cause in Memo1 and nothing goes to ANAF:
// goods ANAF would refuse, a partner from a country the operation does not
// allow or without a valid fiscal code, an end of the route that is no place,
// a code outside ANAF's lists, an empty required field, a control character
// that XML cannot carry.
#include <QPlainTextEdit>

#include "actions_fixture.h"

namespace vx::actions::test {
namespace {

// Adds nothing to ActionsTest: each case here uses its helpers as they are, so the database and
// workspace it sets up are shared with the other action tests.
class BuildErrors : public ActionsTest {};

// Each case breaks one thing on BC-5001, presses "Notificare/Corectie" and expects the cause in
// the line after the earlier memo text, with no request to ANAF and no action row.
TEST_F(BuildErrors, NotificationOfGoodsAnafWouldRefuseNamesTheCause)
{
    // BC-5001: saved, never sent; its high-risk article is the sunflower oil.
    struct Case {
        // SQL run after the undo; one case holds two statements separated by a semicolon.
        const char* change;
        // Matched as a substring of the memo line, so a cause can be just the start of a longer
        // message, as with "greutatea neta".
        const char* cause;
    };
    const Case cases[] = {
        {"update articol set cod_nc = null where articol = 'Ulei floarea soarelui 1L'",
         "Articolul \"Ulei floarea soarelui 1L\" nu are cod NC"},
        {"update articol set greutate_neta = null where articol = 'Ulei floarea soarelui 1L'",
         "Articolul \"Ulei floarea soarelui 1L\" nu are greutate neta"},
        {"update doc set moneda = 'EUR', curs = null where nr_doc = 'BC-5001'", "completati cursul monedei EUR"},
        {"update doc_poz set pret = -9.5 where nr_doc = 'BC-5001' and scv = 1",
         "Articolul \"Ulei floarea soarelui 1L\": valoarea -5700.00 lei este negativa"},
        {"update articol set greutate_neta = 1.2 where articol = 'Ulei floarea soarelui 1L'",
         "Articolul \"Ulei floarea soarelui 1L\": greutatea neta"},
        {"update partener set adr_cod_iso_tara = 'DE', cod_fiscal = 'DE123456789' where partener = 'MAGAZIN CENTRAL "
         "SRL'; update anaf_e_transp set cod_tip_op_transp = '50', cod_birou_vamal_final = '132901' where nr_doc = "
         "'BC-5001'",
         "Partenerul \"MAGAZIN CENTRAL SRL\" este din tara DE, dar operatiunea 50 cere un partener din afara Uniunii "
         "Europene"},
        {"update anaf_e_transp set cod_tip_op_transp = '20' where nr_doc = 'BC-5001'",
         "Partenerul \"MAGAZIN CENTRAL SRL\" este din tara RO, dar operatiunea 20 cere"},
        {"update partener set cod_fiscal = 'RO 0456' where partener = 'MAGAZIN CENTRAL SRL'",
         "Partenerul \"MAGAZIN CENTRAL SRL\": codul \"RO 0456\" nu este un cod fiscal romanesc valid"},
        {"update anaf_e_transp set li_localit = 'C' where nr_doc = 'BC-5001'",
         "Inceputul traseului: localitatea \"C\" trebuie sa aiba cel putin 2 caractere"},
        {"update anaf_e_transp set ld_strada = 'V' where nr_doc = 'BC-5001'",
         "Sfarsitul traseului: strada \"V\" trebuie sa aiba cel putin 2 caractere"},
        {"update anaf_e_transp set ld_localit = null where nr_doc = 'BC-5001'",
         "Sfarsitul traseului: completati adresa (localitatea), pentru operatiunea 30"},
        {"update anaf_e_transp set tr_cod_tara = 'XC' where nr_doc = 'BC-5001'",
         "scv 1: tara organizatorului transportului \"XC\" nu este in lista ANAF a tarilor"},
        {"update anaf_e_transp set nr_auto = null where nr_doc = 'BC-5001'",
         "scv 1: numarul vehiculului \"\" lipseste"},
        {"update anaf_e_transp set cod_tip_op_transp = '31' where nr_doc = 'BC-5001'",
         "scv 1: tipul operatiunii \"31\" nu este in lista ANAF"},
        {"update anaf_e_transp set tr_den = E'DEMO\\x0bTRANS' where nr_doc = 'BC-5001'",
         "scv 1: numele organizatorului transportului \"DEMO<U+000B>TRANS\" contine un caracter de control"},
    };
    // Puts back every column that any case changes, so each case starts from the same BC-5001
    // whatever the case before broke; a case that changes a new column needs it added here, or the
    // change leaks into the cases after it.
    const std::string undo =
        "update articol set cod_nc = '15121991', greutate_neta = 0.92 where articol = 'Ulei floarea soarelui 1L'; "
        "update doc set moneda = 'RON', curs = 1 where nr_doc = 'BC-5001'; "
        "update doc_poz set pret = 9.5 where nr_doc = 'BC-5001' and scv = 1; "
        "update partener set adr_cod_iso_tara = 'RO', cod_fiscal = '45678901' where partener = 'MAGAZIN CENTRAL SRL'; "
        "update anaf_e_transp set cod_tip_op_transp = '30', cod_birou_vamal_final = null, li_localit = 'Cluj-Napoca', "
        "ld_localit = 'Bucuresti Sector 1', ld_strada = 'Calea Victoriei nr. 1', tr_cod_tara = 'RO', "
        "nr_auto = 'CJ01DMO', tr_den = 'DEMO TRANS SRL' where nr_doc = 'BC-5001'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Undo runs before each change rather than after, so the first case also starts from these
        // values.
        exec(undo);
        exec(c.change);
        // Re-reads after the direct SQL, so the pressed button works on the changed rows rather
        // than on values read before.
        search();
        selectDoc("BC-5001");
        // A known earlier line shows that the error is appended below it and does not replace the
        // memo.
        ws->Memo1->setPlainText("rand anterior");
        press(ws->ButtonTrimiteXml);
        // A build error reaches the user only through Memo1, never as an error message.
        EXPECT_EQ(takeErrors(), QStringList{});
        const QStringList lines = memo1();
        // Guards the lines[1] reads below and prints the whole memo when the line is missing.
        ASSERT_GE(lines.size(), 2) << lines.join("\n").toStdString();
        EXPECT_EQ(lines[0], "rand anterior");
        EXPECT_TRUE(lines[1].startsWith("EROARE : nrDoc=BC-5001, scv. 1, err=")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(c.cause)) << lines[1].toStdString();
        // Causes that start with "scv 1: " must also name the declaration by its type, number and
        // date; the other causes are not checked for it.
        if (QString(c.cause).startsWith("scv 1: ")) {
            EXPECT_TRUE(lines[1].contains("Declaratia e-Transport B_Casa nr. BC-5001 din ")) << lines[1].toStdString();
        }
        // The declaration is refused before anything is sent, so neither ANAF nor the action log
        // sees it.
        EXPECT_EQ(anafRequests(), 0);
        EXPECT_EQ(actions("BC-5001").size(), 0u);
    }
}

}  // namespace
}  // namespace vx::actions::test
