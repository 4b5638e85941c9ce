#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/dataset_p.h"

namespace vx::data {

// ============================================================ Dataset: master-detail

namespace {

// Resets a flag when the scope ends, also by an exception.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

}  // namespace

void Dataset::setMaster(Dataset* master, const std::vector<MasterLink>& links)
{
    if (master_) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    master_ = master;
    links_ = links;
    // "table.column" names the detail field "column"
    for (MasterLink& l : links_)
        if (const int dot = int(l.detailField.lastIndexOf('.')); dot >= 0)
            l.detailField = l.detailField.mid(dot + 1);
    if (master_)
        master_->details_.push_back(this);
}

void Dataset::applyMasterParams()
{
    if (!master_)
        return;
    const bool hasRow = master_->isActive() && master_->recNo() >= 0;
    for (const MasterLink& l : links_)
        params_.byName(l.param).setValue(hasRow ? master_->fieldByName(l.masterField).value() : QVariant());
}

void Dataset::notifyDetails()
{
    for (Dataset* d : std::vector<Dataset*>(details_))
        d->masterChanged();
}

void Dataset::masterChanged()
{
    if (!isActive() || inMasterChange_)
        return;
    FlagGuard guard(inMasterChange_);
    checkBrowseMode();
    close();
    open();  // takes the parameters from the master's current row
}

}  // namespace vx::data
