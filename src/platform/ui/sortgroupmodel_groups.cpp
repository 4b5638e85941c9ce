/*
 * Answers questions about the groups of an arranged grid and changes their folding. Groups sit in
 * groups_ in pre-order, each with a level, a value, a path, per-sum totals and a range [first,
 * last) of positions in order_. rows_ maps display rows to a kind and an index, and leafGroup_
 * maps each order position to its innermost group. Folding is a set of group paths in expanded_,
 * and every change to that set calls relayout(). allRows lists every group, data row and footer
 * whatever the folding.
 */
#include "platform/ui/sortgroupmodel.h"

#include <algorithm>

#include "platform/data/dataset.h"
#include "platform/ui/datasetmodel.h"
#include "platform/ui/filtermodel.h"

// The groups of a sorted and grouped grid: their rows, values, folding and sums.
namespace vx::ui {

using vx::data::FieldType;

int SortGroupModel::groupOfRow(int row) const
{
    // Not arranged, out of range or a data row gives -1. For any other row kind, index holds the
    // group number.
    if (!isArranged() || row < 0 || row >= int(rows_.size()) || rows_[row].kind == RowKind::Data) return -1;
    return rows_[row].index;
}

int SortGroupModel::groupLevel(int group) const { return groups_.at(group).level; }

// Counts order positions in [first, last). For example, first 4 and last 9 give 5 rows, at
// positions 4 to 8.
int SortGroupModel::groupSize(int group) const { return groups_.at(group).last - groups_.at(group).first; }

// The dataset row at the group's first sorted position.
int SortGroupModel::groupFirstRow(int group) const { return order_.at(groups_.at(group).first); }

bool SortGroupModel::groupHolds(int group, int datasetRow) const
{
    // A group's rows are contiguous in order_, so membership is a range test on the row's sorted
    // position.
    const int p = orderPosition(datasetRow);
    return isArranged() && p >= groups_.at(group).first && p < groups_.at(group).last;
}

QString SortGroupModel::groupValue(int group) const { return groups_.at(group).value; }

int SortGroupModel::groupRow(int group) const
{
    return group >= 0 && group < int(groupRow_.size()) ? groupRow_[group] : -1;
}

int SortGroupModel::innermostGroup(int datasetRow) const
{
    const int p = orderPosition(datasetRow);
    return isArranged() && p >= 0 && p < int(leafGroup_.size()) ? leafGroup_[p] : -1;
}

int SortGroupModel::outerGroup(int group) const
{
    // The nearest group before it with a lower level.
    const int level = groups_.at(group).level;
    // Groups are in pre-order, so the first earlier group with a lower level encloses this one.
    // For example, with levels 0,1,2,1, group 3 walks back past group 2 and group 1 and stops at
    // group 0. A level 0 group returns -1 at once.
    for (int g = group - 1; g >= 0 && level > 0; --g)
        if (groups_[g].level < level) return g;
    return -1;
}

bool SortGroupModel::isGroupExpanded(int group) const
{
    // Folding is keyed by the group's path, not by its index.
    return group >= 0 && group < int(groups_.size()) && expanded_.contains(groups_[group].path);
}

void SortGroupModel::setGroupExpanded(int group, bool expanded)
{
    // Skips the relayout when the state would not change.
    if (group < 0 || group >= int(groups_.size()) || isGroupExpanded(group) == expanded) return;
    if (expanded)
        expanded_.insert(groups_[group].path);
    else
        expanded_.remove(groups_[group].path);
    relayout();
}

void SortGroupModel::expandAllGroups()
{
    for (const Group& g : groups_) expanded_.insert(g.path);
    relayout();
}

void SortGroupModel::collapseAllGroups()
{
    // Clearing the set also drops paths of groups that no longer exist.
    expanded_.clear();
    relayout();
}

bool SortGroupModel::reveal(int datasetRow)
{
    bool changed = false;
    // Climbs from the row's innermost group to its level 0 ancestor and expands each folded one.
    // When there is no group (-1), nothing changes and no relayout runs.
    for (int g = innermostGroup(datasetRow); g >= 0; g = outerGroup(g)) {
        if (!expanded_.contains(groups_[g].path)) {
            expanded_.insert(groups_[g].path);
            changed = true;
        }
    }
    if (changed) relayout();
    return changed;
}

std::optional<double> SortGroupModel::groupSum(int group, int field) const
{
    if (group < 0 || group >= int(groups_.size())) return {};
    for (int i = 0; i < int(sums_.size()); ++i) {
        // sums_ and each group's sums and any are indexed in parallel. any[i] false means nothing
        // was summed, so the result is no value rather than zero.
        if (sums_[i].field == field && i < int(groups_[group].sums.size()) && groups_[group].any[i])
            return groups_[group].sums[i];
    }
    return {};
}

QString SortGroupModel::groupSumText(int group, int field) const
{
    const std::optional<double> v = groupSum(group, field);
    if (!v) return {};
    for (const GroupSumColumn& s : sums_)
        if (s.field == field) return vx::data::formatValue(FieldType::Float, *v, s.format);
    return {};
}

std::vector<SortGroupModel::Entry> SortGroupModel::allRows() const
{
    std::vector<Entry> out;
    const int n = dataRowCount();
    // Each group gives a header row, plus a footer when there are sums.
    out.reserve(n + groups_.size() * (sums_.empty() ? 1 : 2));
    if (groups_.empty()) {
        for (int p = 0; p < n; ++p) out.push_back({RowKind::Data, orderedRow(p)});
        return out;
    }
    // Pre-order: a group, its subgroups or rows, its footer; the footers of
    // the groups that end at a row follow it, inner before outer.
    std::vector<int> open;
    // One extra pass with level 0 closes every group still open. For example, with levels 0,1,1,0:
    // at g=2 group 1 closes, and at g=3 groups 2 and then 0 close, in that order.
    for (int g = 0; g <= int(groups_.size()); ++g) {
        const int level = g < int(groups_.size()) ? groups_[g].level : 0;
        while (!open.empty() && groups_[open.back()].level >= level) {
            if (!sums_.empty()) out.push_back({RowKind::Footer, open.back()});
            open.pop_back();
        }
        if (g == int(groups_.size())) break;
        out.push_back({RowKind::Group, g});
        open.push_back(g);
        // end == g + 1 means no subgroups follow, so this group is a leaf and lists its data rows
        // directly.
        if (groups_[g].end == g + 1)
            for (int p = groups_[g].first; p < groups_[g].last; ++p) out.push_back({RowKind::Data, order_[p]});
    }
    return out;
}

}  // namespace vx::ui
