#pragma once
// The rules of the declaration editor that do not depend on widgets: the edit
// state of a declaration and the route kinds allowed per operation type.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vx::forms {

// Which editors of a declaration may change, from what ANAF already knows.
enum class DeclarationEditState {
    Confirmed = 1,    // UIT and confirmation: nothing may change
    Started = 2,      // UIT, transport started before today: only vehicle change and confirmation
    StartsToday = 3,  // UIT, transport starts today: everything
    StartsLater = 4,  // UIT, transport starts later: editing, no confirmation
    NotDeclared = 5,  // no UIT: editing, no confirmation
};

// `serverDate` is the database server's current date. A null start date
// counts as the earliest date.
DeclarationEditState declarationEditState(bool hasUit, bool hasConfirmation, const QDate& startDate,
                                          const QDate& serverDate);
bool editingEnabled(DeclarationEditState s);
bool confirmationEnabled(DeclarationEditState s);

// How a route start or end is given.
enum class LocationKind { Address, BorderCrossing, Customs };

QString locationKindText(LocationKind k);  // "Locatie (adresa)", "Punct de frontiera", "Birou vamal"
std::optional<LocationKind> locationKindFromText(const QString& text);

// An operation type as the operation editor shows it ("40 - Import") and the
// kinds its route start and end may take, in the order address, border
// crossing, customs.
struct OperationRoute {
    QString text;
    std::vector<LocationKind> start;
    std::vector<LocationKind> end;
};
const std::vector<OperationRoute>& operationRoutes();
// The operation whose text is exactly `text`, or nullptr.
const OperationRoute* findOperationRoute(const QString& text);

// The first allowed kind whose deciding column holds a value.
struct KindValues {
    bool address = false;         // li_localit / ld_localit
    bool borderCrossing = false;  // cod_ptf / cod_ptf_final
    bool customs = false;         // cod_birou_vamal / cod_birou_vamal_final
    bool has(LocationKind k) const;
};
std::optional<LocationKind> preselectKind(const std::vector<LocationKind>& allowed, const KindValues& values);

// The texts of a kind list, in order.
QStringList kindTexts(const std::vector<LocationKind>& kinds);

}  // namespace vx::forms
