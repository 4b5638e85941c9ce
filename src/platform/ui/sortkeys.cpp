/*
 * Builds sort keys for one column over every dataset row and sorts row lists by them. The
 * constructor reads each row once. Non-text values become doubles in number_. Texts become ICU
 * collation keys packed into bytes_, with their starts in offset_. Empty values are flagged in
 * isNull_. After that, comparing rows never touches the dataset. sortRows applies several such
 * keys with stable_sort, and compareRomanian compares two texts directly with the same shared
 * collator.
 */
#include "platform/ui/sortkeys.h"

#include <algorithm>
#include <cstring>
#include <unicode/ucol.h>

#include "platform/core/error.h"

namespace vx::ui {

using vx::data::FieldType;

namespace {

// One collator for the program; ICU collators may be used from one thread
// at a time, and sorting runs on the user-interface thread.
UCollator* romanian()
{
    // A function-local static is initialised once. If the lambda throws, initialisation is
    // incomplete and the next call tries again.
    static UCollator* coll = [] {
        UErrorCode err = U_ZERO_ERROR;
        UCollator* c = ucol_open("ro_RO", &err);
        if (U_FAILURE(err)) throw vx::Error(QStringLiteral("Colatia romaneasca nu este disponibila: %1").arg(err));
        return c;
    }();
    return coll;
}

// Passes QString's UTF-16 buffer to ICU without copying. The lengths are always passed explicitly,
// so no terminator is needed.
const UChar* chars(const QString& s) { return reinterpret_cast<const UChar*>(s.utf16()); }

}  // namespace

int compareRomanian(const QString& a, const QString& b)
{
    return int(ucol_strcoll(romanian(), chars(a), int32_t(a.size()), chars(b), int32_t(b.size())));
}

ColumnSortKeys::ColumnSortKeys(const vx::data::Dataset& ds, int field)
{
    // An inactive dataset gives zero keys.
    const int n = ds.isActive() ? ds.recordCount() : 0;
    const FieldType type = ds.fieldAt(field).type();
    isNull_.assign(n, 0);
    text_ = type == FieldType::String || type == FieldType::Memo || type == FieldType::Bytes;
    if (!text_) {
        number_.assign(n, 0.0);
        QVariant read;
        for (int r = 0; r < n; ++r) {
            const QVariant& v = ds.valueAt(r, field, read);
            if (!v.isValid() || v.isNull()) {
                isNull_[r] = 1;
                continue;
            }
            switch (type) {
                case FieldType::Date:
                    // A date becomes its Julian day number, so numeric order is calendar order.
                    number_[r] = double(v.toDate().toJulianDay());
                    break;
                case FieldType::DateTime:
                    // Both forms end up in microseconds: a QDateTime's milliseconds are multiplied
                    // by 1000, so both value kinds compare on one scale.
                    number_[r] = v.userType() == qMetaTypeId<vx::data::Timestamp>()
                                     ? double(v.value<vx::data::Timestamp>().microseconds())
                                     : double(v.toDateTime().toMSecsSinceEpoch()) * 1000.0;
                    break;
                case FieldType::Boolean:
                    number_[r] = v.toBool() ? 1.0 : 0.0;
                    break;
                default:
                    number_[r] = v.toDouble();
            }
        }
        return;
    }
    // Texts: the collator's binary keys, side by side in one buffer, so that
    // a comparison is one byte comparison.
    UCollator* coll = romanian();
    offset_.assign(n, 0);
    bytes_.reserve(size_t(n) * 24);
    for (int r = 0; r < n; ++r) {
        const QString s = ds.rawTextAt(r, field);
        // The lone 0 byte keeps offsets valid; compare never reads it, because the isNull_ test
        // decides first.
        if (s.isEmpty()) {  // null and empty texts are one (empty) value
            isNull_[r] = 1;
            offset_[r] = uint32_t(bytes_.size());
            bytes_.push_back(0);
            continue;
        }
        const size_t at = bytes_.size();
        // Tries a 64-byte slot first. ucol_getSortKey returns the full length needed, and a larger
        // result means a retry at that size. For example, a 90-byte key returns 90, the slot grows
        // to 90 and the second call fills it.
        int32_t room = 64;
        bytes_.resize(at + size_t(room));
        int32_t len = ucol_getSortKey(coll, chars(s), int32_t(s.size()), bytes_.data() + at, room);
        if (len > room) {
            bytes_.resize(at + size_t(len));
            len = ucol_getSortKey(coll, chars(s), int32_t(s.size()), bytes_.data() + at, len);
        }
        // Trims the slot to the key's real length, so the next key starts right after this one's
        // terminator.
        bytes_.resize(at + size_t(len));  // the key ends with its 0 byte
        offset_[r] = uint32_t(at);
    }
}

void sortRows(std::vector<int>& rows, const std::vector<SortKey>& by)
{
    // A single key gets its own comparator without the loop. Descending order swaps the arguments,
    // and stable_sort keeps tied rows in their input order.
    if (by.size() == 1) {
        const ColumnSortKeys& k = *by[0].first;
        if (by[0].second)
            std::stable_sort(rows.begin(), rows.end(), [&k](int a, int b) { return k.compare(b, a) < 0; });
        else
            std::stable_sort(rows.begin(), rows.end(), [&k](int a, int b) { return k.compare(a, b) < 0; });
    } else if (!by.empty()) {
        std::stable_sort(rows.begin(), rows.end(), [&by](int a, int b) {
            for (const auto& [k, desc] : by) {
                // Swapping rows rather than negating also moves empty values, which come first
                // ascending, to the end when descending.
                const int c = desc ? k->compare(b, a) : k->compare(a, b);
                if (c != 0) return c < 0;
            }
            return false;
        });
    }
}

int ColumnSortKeys::compareBytes(int a, int b) const
{
    // ICU sort keys hold no 0 byte before their terminator, so strcmp on them gives collation
    // order.
    return std::strcmp(reinterpret_cast<const char*>(bytes_.data() + offset_[a]),
                       reinterpret_cast<const char*>(bytes_.data() + offset_[b]));
}

}  // namespace vx::ui
