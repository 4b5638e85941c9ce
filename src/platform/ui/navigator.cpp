/*
 * Builds a row of tool buttons, one per kButtons entry in table order, followed by a record-count
 * label, and keeps their state in step with a dataset and an optional NavigationTarget. A click
 * goes through trigger, which commits or discards text the target still holds, runs act and then
 * refreshState. refreshState reruns after every setter and on each connected dataset signal. Moves
 * go to the target when one is set, and to the dataset otherwise. Count and position come from the
 * target in the same way.
 */
#include "platform/ui/navigator.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "platform/ui/messagebox.h"

namespace vx::ui {

using vx::data::Dataset;

namespace {

// Pairs a button's flag with its object name, text and tooltip; kButtons lists one entry per
// Button value.
struct ButtonSpec {
    Navigator::Button button;
    const char* name;
    const char* glyph;
    const char* tip;
};

// Glyphs that DejaVu Sans draws.
const ButtonSpec kButtons[] = {
    {Navigator::First, "btnFirst", "\u21E4", "Prima inregistrare"},
    {Navigator::Prior, "btnPrior", "\u25C0", "Inregistrarea anterioara"},
    {Navigator::Next, "btnNext", "\u25B6", "Inregistrarea urmatoare"},
    {Navigator::Last, "btnLast", "\u21E5", "Ultima inregistrare"},
    {Navigator::Insert, "btnInsert", "+", "Adauga o inregistrare"},
    {Navigator::Delete, "btnDelete", "\u2212", "Sterge inregistrarea"},
    {Navigator::Edit, "btnEdit", "\u270E", "Modifica inregistrarea"},
    {Navigator::Post, "btnPost", "\u2714", "Salveaza modificarile"},
    {Navigator::Cancel, "btnCancel", "\u2716", "Renunta la modificari"},
    {Navigator::Refresh, "btnRefresh", "\u27F3", "Reincarca datele"},
};

}  // namespace

// Each lambda captures its button's flag, so a click reaches trigger with that flag.
Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (const ButtonSpec& s : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(s.name);
        b->setText(QString::fromUtf8(s.glyph));
        b->setToolTip(QString::fromUtf8(s.tip));
        b->setAutoRaise(true);
        const Button which = s.button;
        connect(b, &QToolButton::clicked, this, [this, which] { trigger(which); });
        buttons_[indexOf(which)] = b;
        lay->addWidget(b);
    }
    info_ = new QLabel(this);
    info_->setObjectName("infoPanel");
    info_->setContentsMargins(6, 0, 6, 0);
    lay->addWidget(info_);
    lay->addStretch(1);
    refreshState();
}

// Turns a single-bit flag into its slot in buttons_: Delete is 0x20, which is halved five times to
// reach 1, giving 5. Refresh (0x200) gives 9, the last of the ten slots. A value with more than
// one bit set maps to the slot of its highest bit.
int Navigator::indexOf(Button b)
{
    int i = 0;
    for (unsigned v = unsigned(b); v > 1; v >>= 1) ++i;
    return i;
}

void Navigator::setDataset(Dataset* ds)
{
    if (ds_ == ds) return;
    // Drops every connection from the old dataset to this navigator, so it no longer drives
    // refreshState.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) {
        connect(ds_, &Dataset::reset, this, &Navigator::refreshState);
        connect(ds_, &Dataset::rowInserted, this, &Navigator::refreshState);
        connect(ds_, &Dataset::rowRemoved, this, &Navigator::refreshState);
        connect(ds_, &Dataset::currentChanged, this, &Navigator::refreshState);
        connect(ds_, &Dataset::stateChanged, this, &Navigator::refreshState);
        // Queued, so refreshState runs later from the event loop rather than during the dataset's
        // destruction; by then ds_, a QPointer, reads null.
        connect(ds_, &QObject::destroyed, this, &Navigator::refreshState, Qt::QueuedConnection);
    }
    refreshState();
}

void Navigator::setTarget(NavigationTarget* target)
{
    target_ = target;
    refreshState();
}

void Navigator::setVisibleButtons(Buttons buttons)
{
    visible_ = buttons;
    refreshState();
}

void Navigator::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    refreshState();
}

QToolButton* Navigator::button(Button b) const { return buttons_[indexOf(b)]; }

void Navigator::setInfoPanelVisible(bool visible) { info_->setVisible(visible); }

QString Navigator::infoText() const { return info_->text(); }

// Shows the 0-based position as 1-based: position 2 of 5 reads "Inregistrarea 3 din 5". An empty
// set reads "0 din 0", and position -1 with rows present reads "0 din 5".
QString Navigator::countText(int position, int count)
{
    return QStringLiteral("Inregistrarea %1 din %2").arg(count > 0 ? position + 1 : 0).arg(count);
}

const QString& Navigator::deleteQuestion()
{
    static const QString q = QStringLiteral("Stergeti inregistrarea curenta?");
    return q;
}

int Navigator::count() const
{
    if (!ds_ || !ds_->isActive()) return 0;
    return target_ ? target_->navigationCount() : ds_->recordCount();
}

int Navigator::position() const
{
    if (!ds_ || !ds_->isActive()) return -1;
    return target_ ? target_->navigationPosition() : ds_->recNo();
}

void Navigator::refreshState()
{
    const bool active = ds_ && ds_->isActive();
    const int n = count();
    const int pos = position();
    const bool editing = active && (ds_->isEditing() || (target_ && target_->holdsTyping()));
    const bool writable = active && !readOnly_ && !ds_->isReadOnly();
    const bool hasRow = active && ds_->recordCount() > 0 && ds_->recNo() >= 0;
    // Applies visibility and enablement together on each pass, so a button hidden by
    // setVisibleButtons stays hidden. With n = 3 and pos = 2, First and Prior are enabled while
    // Next and Last are not. With pos = -1, First and Last are enabled but Prior and Next are not.
    auto set = [&](Button b, bool enabled) {
        QToolButton* w = button(b);
        w->setVisible(visible_.testFlag(b));
        w->setEnabled(enabled);
    };
    set(First, n > 0 && pos != 0);
    set(Prior, n > 0 && pos > 0);
    set(Next, n > 0 && pos >= 0 && pos < n - 1);
    set(Last, n > 0 && pos != n - 1);
    set(Insert, writable);
    set(Delete, writable && hasRow && (!target_ || target_->onRecord()));
    set(Edit, writable && !editing);
    set(Post, writable && editing);
    set(Cancel, writable && editing);
    set(Refresh, active);
    info_->setText(countText(pos < 0 ? -1 : pos, n));
}

void Navigator::trigger(Button b)
{
    try {
        // Typing is committed or discarded only for an enabled button, and only while both a
        // target and a dataset are set. Cancel discards; every other button commits.
        if (target_ && ds_ && button(b)->isEnabled()) {
            if (b == Cancel)
                target_->discardTyping();
            else
                target_->commitTyping();
        }
        act(b);
    } catch (...) {
        handleCurrentException(this);
    }
    refreshState();
}

void Navigator::act(Button b)
{
    // Checks again because trigger can call act after the target's commit, and callers can reach
    // trigger for a disabled button.
    if (!ds_ || !button(b)->isEnabled()) return;
    const int n = count();
    const int pos = position();
    auto moveTo = [&](int p) {
        if (target_)
            target_->navigateTo(p);
        else
            ds_->moveTo(p);
    };
    switch (b) {
        case First:
            moveTo(0);
            break;
        case Prior:
            moveTo(pos - 1);
            break;
        case Next:
            moveTo(pos + 1);
            break;
        case Last:
            moveTo(n - 1);
            break;
        case Insert:
            ds_->insert();
            break;
        case Delete: {
            if (confirmDelete_ && !MessageBox::question(deleteQuestion())) break;
            // Deleting a row still being inserted leaves the target's position alone. Otherwise,
            // with pos = 4 and a count of 4 after the delete, the move goes to min(4, 3) = 3.
            const bool dropsNewRow = ds_->state() == vx::data::DatasetState::Insert;
            ds_->deleteRecord();
            // The row that was shown after the deleted one takes its place
            // (the one before it, when it was the last).
            if (target_ && !dropsNewRow && pos >= 0 && count() > 0) moveTo(std::min(pos, count() - 1));
            break;
        }
        case Edit:
            ds_->edit();
            break;
        case Post:
            ds_->post();
            break;
        case Cancel:
            ds_->cancel();
            break;
        case Refresh:
            ds_->refresh();
            break;
    }
}

}  // namespace vx::ui
