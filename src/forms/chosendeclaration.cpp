#include "forms/chosendeclaration.h"

#include "platform/data/dataset.h"

namespace vx::forms {

const QStringList declarationKey{"data_doc", "tip_doc", "nr_doc", "scv"};

ChosenDeclaration ChosenDeclaration::current(const vx::data::Dataset& declarations)
{
    return {.dataDoc = declarations.fieldByName("data_doc").asDate(),
            .tipDoc = declarations.fieldByName("tip_doc").asString(),
            .nrDoc = declarations.fieldByName("nr_doc").asString(),
            .scv = declarations.fieldByName("scv").asInteger()};
}

bool ChosenDeclaration::locateIn(vx::data::Dataset& declarations) const
{
    return declarations.locate(declarationKey, {dataDoc, tipDoc, nrDoc, scv});
}

QString ChosenDeclaration::named() const { return "nrDoc=" + nrDoc + ", scv. " + QString::number(scv); }

QString ChosenDeclaration::goneMessage() const
{
    return "Declaratia " + named() + " nu mai exista sau a fost renumerotata. Nu s-a transmis nimic.";
}

}  // namespace vx::forms
