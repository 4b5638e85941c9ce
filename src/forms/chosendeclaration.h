#pragma once
// The declaration an ANAF action acts on: the key of the row highlighted when
// the action's button was pressed, and that row as the user saw it. Every
// re-read of the action finds that row again by this key; an action never
// goes on with whatever row a re-read leaves current, nor with a row another
// user changed since it was shown.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
    // The row as the user saw it: the declaration's own columns, from which
    // the request is built, and the UIT in force, which every action and the
    // vehicle dialog name.
    QVariantList seenColumns = {};
    QString seenUit = {};

    // The key and the shown values of the current row of `declarations`.
    static ChosenDeclaration current(const vx::data::Dataset& declarations);
    // Makes its row current again; false when no row has its key (another
    // user deleted the declaration or changed its number).
    bool locateIn(vx::data::Dataset& declarations) const;
    // Whether the current row of `declarations` is the row the user saw:
    // false when another row took its key or its values changed.
    bool seenIn(const vx::data::Dataset& declarations) const;
    // "nrDoc=N, scv. S": how the answer lines name a declaration.
    QString named() const;
    // Why an action on it stopped once it was gone.
    QString goneMessage() const;
    // Why an action on it stopped once another user had changed it.
    QString changedMessage() const;
};

// The declaration's own columns besides its key (anaf_e_transp's), as
// against those the declarations read from the action log.
extern const QStringList declarationColumns;

}  // namespace vx::forms
