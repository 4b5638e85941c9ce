// The captions of a grid's group rows and group footer rows: what a group
// holds and which group a footer sums.
#include "platform/ui/sortgroupmodel.h"

#include "platform/ui/datasetmodel.h"

namespace vx::ui {

QString SortGroupModel::groupCaption(int group) const
{
    const Group& g = groups_.at(group);
    // The count shown is last minus first: for example, first 3 and last 8 read "Caption: value
    // (5)".
    return QStringLiteral("%1: %2 (%3)").arg(levelTitle(g.level), g.value).arg(g.last - g.first);
}

QString SortGroupModel::footerCaption(int group) const
{
    const Group& g = groups_.at(group);
    return QStringLiteral("Total %1: %2").arg(levelTitle(g.level), g.value);
}

QString SortGroupModel::levelTitle(int level) const
{
    const DatasetModel* m = dsModel();
    const int column = group_[level].column;
    // Empty when there is no dataset model or the group column lies outside its columns.
    return m && column >= 0 && column < m->columnCount() ? m->column(column).caption() : QString();
}

bool SortGroupModel::showsGroupSum(int column) const
{
    const DatasetModel* m = dsModel();
    if (!m || column < 0 || column >= m->columnCount()) return false;
    const int field = m->column(column).fieldIndex();
    // True only for a column bound to a field (index 0 or more) that has a group sum.
    for (const GroupSumColumn& s : sums_)
        if (s.field == field && field >= 0) return true;
    return false;
}

int SortGroupModel::footerCaptionColumn() const
{
    const DatasetModel* m = dsModel();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->column(c).options().visible) return showsGroupSum(c) ? -1 : c;
    return -1;
}

}  // namespace vx::ui
