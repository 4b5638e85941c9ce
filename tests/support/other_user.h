#pragma once
// What the data layer tells a user whose save or delete met another user's
// change of the row (the texts the user reads, as the tests expect them).
#include <QString>

namespace vx::test {

inline const QString kChangedOnSave =
    "Alt utilizator a modificat sau a sters acest rand intre timp, asa ca modificarea nu a "
    "fost salvata; ea a ramas pe ecran. Dupa anularea ei si o reimprospatare, fereastra "
    "arata randul asa cum este acum.";
inline const QString kChangedOnDelete =
    "Alt utilizator a modificat sau a sters acest rand intre timp, asa ca nu a fost "
    "sters. Dupa o reimprospatare, fereastra arata randul asa cum este acum.";

}  // namespace vx::test
