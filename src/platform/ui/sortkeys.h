#pragma once
// Sort keys of one grid column over every row of its dataset, built once and
// compared cheaply: numbers, dates, date-times and Booleans by their values,
// texts by the Romanian collation (ICU's "ro" rules: "ă" and "â" after "a",
// "î" after "i", "ș" after "s", "ț" after "t", in either spelling of the
// comma). An empty value sorts before every other value.
#include <cstdint>
#include <utility>
#include <vector>

#include <QString>

#include "platform/data/dataset.h"

namespace vx::ui {

class ColumnSortKeys {
public:
    // Keys of `field` for every row of `ds` (rows as they are now).
    ColumnSortKeys(const vx::data::Dataset& ds, int field);

    int rowCount() const { return int(isNull_.size()); }
    // <0, 0 or >0 as row a sorts before, with or after row b.
    int compare(int a, int b) const
    {
        if (isNull_[a] || isNull_[b]) return int(isNull_[b]) - int(isNull_[a]);
        if (!text_) return number_[a] < number_[b] ? -1 : number_[b] < number_[a] ? 1 : 0;
        return compareBytes(a, b);
    }

private:
    int compareBytes(int a, int b) const;

    bool text_ = false;
    std::vector<uint8_t> isNull_;
    std::vector<double> number_;
    std::vector<uint32_t> offset_;  // start of each row's key in bytes_ (keys end with a 0 byte)
    std::vector<uint8_t> bytes_;
};

// Two texts in the Romanian collation: <0, 0 or >0.
int compareRomanian(const QString& a, const QString& b);

// A column's keys and whether they sort descending.
using SortKey = std::pair<const ColumnSortKeys*, bool>;
// Sorts rows stably by the keys, the first key first.
void sortRows(std::vector<int>& rows, const std::vector<SortKey>& by);

}  // namespace vx::ui
