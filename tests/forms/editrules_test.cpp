// The widget-free parts of the declaration rules.
#include <gtest/gtest.h>

#include "forms/editrules.h"

using namespace vx::forms;

// Kind texts and operation keys are compared case- and space-sensitively: a lower-case or
// trailing-space variant gives nullopt or nullptr. The route table holds 11 entries.
TEST(EditRules, KindTextsAreMatchedExactly)
{
    EXPECT_EQ(locationKindFromText("Punct de frontiera"), LocationKind::BorderCrossing);
    for (const char* other : {"punct de frontiera", "Birou vamal ", "Locatie", ""})
        EXPECT_EQ(locationKindFromText(other), std::nullopt) << other;
    EXPECT_EQ(findOperationRoute("40 - import"), nullptr);
    EXPECT_EQ(findOperationRoute("40 - Import "), nullptr);
    ASSERT_NE(findOperationRoute("40 - Import"), nullptr);
    EXPECT_EQ(operationRoutes().size(), 11u);
}

// preselectKind returns the first allowed kind, in the listed order, that has a value. A value
// present only for Customs while only Address is allowed gives nullopt, and no values at all give
// nullopt.
TEST(EditRules, PreselectionTakesTheFirstAllowedKindWithAValue)
{
    const std::vector<LocationKind> all = {LocationKind::Address, LocationKind::BorderCrossing,
                                           LocationKind::Customs};
    struct Case {
        KindValues values;
        std::vector<LocationKind> allowed;
        std::optional<LocationKind> expected;
    };
    const Case cases[] = {
        {{true, true, true}, all, LocationKind::Address},
        {{false, true, true}, all, LocationKind::BorderCrossing},
        {{false, false, true}, all, LocationKind::Customs},
        {{false, false, true}, {LocationKind::Address}, std::nullopt},
        {{false, true, false}, {LocationKind::Address, LocationKind::BorderCrossing}, LocationKind::BorderCrossing},
        {{false, false, false}, all, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preselectKind(c.allowed, c.values), c.expected);
}

TEST(EditRules, StateOfADeclarationWithoutStartDateIsStarted)
{
    // today is fixed, so no case depends on the date of the run; both calls pass a null start
    // date.
    const QDate today(2026, 3, 10);
    EXPECT_EQ(declarationEditState(true, false, QDate(), today), DeclarationEditState::Started);
    EXPECT_EQ(declarationEditState(false, true, QDate(), today), DeclarationEditState::NotDeclared);
}
