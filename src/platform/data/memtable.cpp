/*
 * Opening gives a MemTable fresh storage holding one -1 col entry and one 0 oid entry per field;
 * posting and deleting do nothing.
 */
#include "platform/data/dataset.h"

#include "platform/data/dataset_p.h"

namespace vx::data {

// ============================================================ MemTable

void MemTable::doOpen()
{
    auto st = std::make_unique<Storage>();
    st->col.assign(fields_.size(), -1);
    st->oid.assign(fields_.size(), 0);
    st_ = std::move(st);
}

void MemTable::doPost() {}
void MemTable::doDelete() {}

}  // namespace vx::data
