#pragma once
// The declaration an ANAF action acts on: the key of the row highlighted when
// the action's button was pressed. Every re-read of the action finds that row
// again by this key; an action never goes on with whatever row a re-read
// leaves current.
#include <QDate>
#include <QString>
#include <QStringList>

namespace vx::data {
class Dataset;
}

namespace vx::forms {

// The fields that key a declaration row (anaf_e_transp's key).
extern const QStringList declarationKey;

struct ChosenDeclaration {
    QDate dataDoc = {};
    QString tipDoc = {}, nrDoc = {};
    int scv = 0;

    // The key of the current row of `declarations`.
    static ChosenDeclaration current(const vx::data::Dataset& declarations);
    // Makes its row current again; false when no row has its key (another
    // user deleted the declaration or changed its number).
    bool locateIn(vx::data::Dataset& declarations) const;
    // "nrDoc=N, scv. S": how the answer lines name a declaration.
    QString named() const;
    // Why an action on it stopped once it was gone.
    QString goneMessage() const;
};

}  // namespace vx::forms
