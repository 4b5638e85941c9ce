/*
 * Captures a declaration row's key, declaration columns and uit. After a re-read, locateIn finds
 * the row again by key and seenIn compares it with the capture. The order is current on the chosen
 * row, then locateIn after each re-read, then seenIn on the row locateIn made current. The
 * messages name the declaration by nrDoc and scv.
 */
#include "forms/chosendeclaration.h"

#include "platform/data/dataset.h"

namespace vx::forms {

// The order must match the value list in locateIn, because locate pairs names and values by
// position.
const QStringList declarationKey{"data_doc", "tip_doc", "nr_doc", "scv"};

const QStringList declarationColumns{"cod_tip_op_transp",
                                     "nr_auto",
                                     "nr_remorca_1",
                                     "nr_remorca_2",
                                     "tr_cod_tara",
                                     "tr_cod",
                                     "tr_den",
                                     "data_incep_transp",
                                     "cod_ptf",
                                     "cod_birou_vamal",
                                     "li_judet",
                                     "li_localit",
                                     "li_strada",
                                     "li_alte",
                                     "ld_judet",
                                     "ld_localit",
                                     "ld_strada",
                                     "ld_alte",
                                     "tip_confirmare",
                                     "obs_confirmare",
                                     "cod_ptf_final",
                                     "cod_birou_vamal_final",
                                     "decl_post_avarie"};

namespace {

// Values come in declarationColumns order, so seenIn's list comparison checks column against
// column, position by position.
QVariantList columnsOf(const vx::data::Dataset& declarations)
{
    QVariantList values;
    for (const QString& name : declarationColumns) values << declarations.fieldByName(name).value();
    return values;
}

}  // namespace

ChosenDeclaration ChosenDeclaration::current(const vx::data::Dataset& declarations)
{
    return {.dataDoc = declarations.fieldByName("data_doc").asDate(),
            .tipDoc = declarations.fieldByName("tip_doc").asString(),
            .nrDoc = declarations.fieldByName("nr_doc").asString(),
            .scv = declarations.fieldByName("scv").asInteger(),
            .seenColumns = columnsOf(declarations),
            .seenUit = declarations.fieldByName("uit").asString()};
}

bool ChosenDeclaration::locateIn(vx::data::Dataset& declarations) const
{
    return declarations.locate(declarationKey, {dataDoc, tipDoc, nrDoc, scv});
}

bool ChosenDeclaration::seenIn(const vx::data::Dataset& declarations) const
{
    // uit is compared on its own because it is not one of declarationColumns. A change in any
    // single column makes the result false.
    return columnsOf(declarations) == seenColumns && declarations.fieldByName("uit").asString() == seenUit;
}

// For example, nrDoc "123" and scv 2 give "nrDoc=123, scv. 2".
QString ChosenDeclaration::named() const { return "nrDoc=" + nrDoc + ", scv. " + QString::number(scv); }

QString ChosenDeclaration::goneMessage() const
{
    return "Declaratia " + named() + " nu mai exista sau a fost renumerotata. Nu s-a transmis nimic.";
}

QString ChosenDeclaration::changedMessage() const
{
    return "Declaratia " + named() +
           " a fost modificata de alt utilizator si este afisata acum asa cum este. Nu s-a transmis nimic.";
}

}  // namespace vx::forms
