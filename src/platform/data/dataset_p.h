#pragma once

// Row storage of a Dataset, shared by the files that implement it.

#include <vector>

#include <QVariant>

#include "platform/data/dataset.h"

namespace vx::data {

// A row is either a row of the server's answer, read cell by cell when asked
// for, or a row with its own values (posted, or of a memory table).
struct Dataset::Row {
    int src = -1;                 // row of the answer; -1: none
    std::vector<QVariant> vals;   // own values by field; empty: read from src
};

struct Dataset::Storage {
    Result res;
    std::vector<int> col;         // answer column of each field, -1: none
    std::vector<unsigned> oid;    // type of that column
    std::vector<Row> rows;
    // The row being edited or inserted.
    int editRow = -1;
    int rowBeforeInsert = -1;     // current row to return to when an insert is cancelled
    std::vector<QVariant> buf;    // values being edited
    std::vector<QVariant> orig;   // values before the edit (the key of an update)
    std::vector<char> assigned;   // fields set since the edit began
};

}  // namespace vx::data
