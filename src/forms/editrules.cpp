/*
 * Widget-free rules of the declaration editor. declarationEditState checks UIT, then confirmation,
 * then the start date against the server date. The enable functions map each state to what may
 * change. Route kinds come from a fixed table keyed by operation text, and preselectKind picks the
 * first allowed kind whose deciding column holds a value.
 */
#include "forms/editrules.h"

namespace vx::forms {

DeclarationEditState declarationEditState(bool hasUit, bool hasConfirmation, const QDate& startDate,
                                          const QDate& serverDate)
{
    // The order of checks decides: no UIT gives NotDeclared even when a confirmation is present.
    if (!hasUit)
        return DeclarationEditState::NotDeclared;
    if (hasConfirmation)
        return DeclarationEditState::Confirmed;
    // A missing start date counts as the earliest date: the transport has started.
    if (!startDate.isValid() || startDate < serverDate)
        return DeclarationEditState::Started;
    // A start one day before the server date gives Started, the same day gives StartsToday, and
    // the next day gives StartsLater.
    if (startDate == serverDate)
        return DeclarationEditState::StartsToday;
    return DeclarationEditState::StartsLater;
}

bool editingEnabled(DeclarationEditState s)
{
    // Confirmed and Started are the states that block editing.
    return s == DeclarationEditState::StartsToday || s == DeclarationEditState::StartsLater ||
           s == DeclarationEditState::NotDeclared;
}

bool confirmationEnabled(DeclarationEditState s)
{
    // Confirmation is allowed only once the transport starts today or has started.
    return s == DeclarationEditState::Started || s == DeclarationEditState::StartsToday;
}

QString locationKindText(LocationKind k)
{
    switch (k) {
    case LocationKind::Address:
        return QStringLiteral("Locatie (adresa)");
    case LocationKind::BorderCrossing:
        return QStringLiteral("Punct de frontiera");
    case LocationKind::Customs:
        return QStringLiteral("Birou vamal");
    }
    // Reached only for a value outside the enum, which gets an empty text.
    return {};
}

std::optional<LocationKind> locationKindFromText(const QString& text)
{
    // Only an exact match of a kind's text maps back to it, so different case or extra spaces give
    // nullopt.
    for (LocationKind k : {LocationKind::Address, LocationKind::BorderCrossing, LocationKind::Customs})
        if (locationKindText(k) == text)
            return k;
    return std::nullopt;
}

const std::vector<OperationRoute>& operationRoutes()
{
    using K = LocationKind;
    // The table is built once on first use, so the returned reference and the pointers from
    // findOperationRoute stay valid for the process.
    static const std::vector<OperationRoute> routes = {
        {"10 - Achizitie intracomunitara", {K::Address, K::BorderCrossing}, {K::Address, K::BorderCrossing}},
        {"12 - Operatiuni in sistem lohn (UE) - intrare", {K::Address, K::BorderCrossing}, {K::Address}},
        {"14 - Stocuri la dispozitia clientului (Call-off stock) - intrare", {K::Address, K::BorderCrossing},
         {K::Address}},
        {"20 - Livrare intracomunitara", {K::Address}, {K::Address, K::BorderCrossing}},
        {"22 - Operatiuni in sistem lohn (UE) - iesire", {K::Address}, {K::Address, K::BorderCrossing}},
        {"24 - Stocuri la dispozitia clientului (Call-off stock) - iesire", {K::Address},
         {K::Address, K::BorderCrossing}},
        {"30 - Transport pe teritoriul national", {K::Address}, {K::Address}},
        {"40 - Import", {K::Address, K::BorderCrossing, K::Customs}, {K::Address}},
        {"50 - Export", {K::Address}, {K::Address, K::BorderCrossing, K::Customs}},
        {"60 - Tranzactie intracomunitara - Intrare pentru depozitare/formare nou transport",
         {K::Address, K::BorderCrossing}, {K::Address}},
        {"70 - Tranzactie intracomunitara - Iesire dupa depozitare/formare nou transport", {K::Address},
         {K::Address, K::BorderCrossing}},
    };
    return routes;
}

const OperationRoute* findOperationRoute(const QString& text)
{
    // Matches the whole text: "40 - Import" finds the Import route, while "40" finds nothing.
    for (const OperationRoute& r : operationRoutes())
        if (r.text == text)
            return &r;
    return nullptr;
}

bool KindValues::has(LocationKind k) const
{
    switch (k) {
    case LocationKind::Address:
        return address;
    case LocationKind::BorderCrossing:
        return borderCrossing;
    case LocationKind::Customs:
        return customs;
    }
    // Reached only for a value outside the enum.
    return false;
}

std::optional<LocationKind> preselectKind(const std::vector<LocationKind>& allowed, const KindValues& values)
{
    // The order of `allowed` decides. For Import's start, with both the border-crossing and
    // customs columns set, BorderCrossing is chosen. An empty list, or one where no allowed kind
    // has a value, gives nullopt.
    for (LocationKind k : allowed)
        if (values.has(k))
            return k;
    return std::nullopt;
}

QStringList kindTexts(const std::vector<LocationKind>& kinds)
{
    QStringList l;
    for (LocationKind k : kinds)
        l << locationKindText(k);
    return l;
}

}  // namespace vx::forms
