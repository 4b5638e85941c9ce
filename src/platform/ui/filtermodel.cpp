/*
 * A proxy over a DatasetModel that shows either every source row (count_, mapped as itself) or,
 * while filtered_, the ascending list of source rows in rows_. Per column, case-folded texts are
 * cached in Texts (one string plus end offsets) and built on demand by ensureCache() or
 * matchingRows(), with the rows split into chunks handed to forEachRowChunk(). applyFilter()
 * either narrows the current rows_ or searches every row, then resets the model. The source signal
 * handlers keep count_, rows_ and the caches in step and announce inserts and removals in proxy
 * row numbers. Each handler pair relies on Qt sending its about-to signal first.
 */
#include "platform/ui/filtermodel.h"

#include <algorithm>
#include <utility>

#include "platform/ui/rowchunks.h"

namespace vx::ui {

FilterModel::FilterModel(QObject* parent) : QAbstractProxyModel(parent) {}

void FilterModel::setSourceModel(QAbstractItemModel* source)
{
    // The whole swap sits inside one reset, so views never map old rows through the new source.
    beginResetModel();
    if (src_) disconnect(src_, nullptr, this, nullptr);
    // A source that is not a DatasetModel leaves src_ null, and the model then has no rows and no
    // columns.
    src_ = qobject_cast<DatasetModel*>(source);
    QAbstractProxyModel::setSourceModel(src_);
    if (src_) {
        connect(src_, &QAbstractItemModel::modelAboutToBeReset, this, &FilterModel::onAboutToReset);
        connect(src_, &QAbstractItemModel::modelReset, this, &FilterModel::onReset);
        connect(src_, &QAbstractItemModel::rowsAboutToBeInserted, this, &FilterModel::onRowsAboutToBeInserted);
        connect(src_, &QAbstractItemModel::rowsInserted, this, &FilterModel::onRowsInserted);
        connect(src_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FilterModel::onRowsAboutToBeRemoved);
        connect(src_, &QAbstractItemModel::rowsRemoved, this, &FilterModel::onRowsRemoved);
        connect(src_, &QAbstractItemModel::dataChanged, this, &FilterModel::onDataChanged);
        connect(src_, &QAbstractItemModel::headerDataChanged, this, &FilterModel::onHeaderDataChanged);
        connect(src_, &QAbstractItemModel::columnsAboutToBeInserted, this, &FilterModel::onColumnsAboutToBeInserted);
        connect(src_, &QAbstractItemModel::columnsInserted, this, &FilterModel::onColumnsInserted);
        // A column removal is handled as a reset: this begins it and onColumnsChanged() ends it.
        connect(src_, &QAbstractItemModel::columnsAboutToBeRemoved, this, &FilterModel::onAboutToReset);
        connect(src_, &QAbstractItemModel::columnsRemoved, this, &FilterModel::onColumnsChanged);
    }
    rawNeedles_.clear();
    needles_.clear();
    appliedNeedles_.clear();
    dropCaches();
    filtered_ = false;
    rows_.clear();
    count_ = sourceRows();
    endResetModel();
}

int FilterModel::sourceRows() const { return src_ ? src_->rowCount() : 0; }

void FilterModel::dropCaches()
{
    const int cols = src_ ? src_->columnCount() : 0;
    // One empty, unbuilt cache per current column.
    cache_.assign(cols, {});
    cached_.assign(cols, false);
    // The needle lists are padded with empty texts up to the column count; they are never
    // shortened here.
    while (rawNeedles_.size() < cols) {
        rawNeedles_ << QString();
        needles_ << QString();
    }
}

// ---- a column's texts ----

QStringView FilterModel::Texts::operator[](int row) const
{
    // A row's text runs from the previous row's end to its own. Example: with ends_ {3,3,8}, row 1
    // is empty and row 2 is chars 3 to 7.
    const qsizetype s = start(row);
    return QStringView(chars_).mid(s, ends_[row] - s);
}

void FilterModel::Texts::clear()
{
    chars_ = QString();
    ends_ = {};
}

void FilterModel::Texts::reserve(int rows, qsizetype chars)
{
    ends_.reserve(rows);
    chars_.reserve(chars);
}

void FilterModel::Texts::append(QStringView text)
{
    chars_.append(text);
    ends_.push_back(chars_.size());
}

namespace {

// A unit of a text as a code point: a byte of UTF-8, a UTF-16 unit.
char16_t unit(char c) { return uchar(c); }
// A UTF-8 byte of a multibyte sequence is at least 0x80, so any non-ASCII text fails the ASCII
// test below.
char16_t unit(QChar c) { return c.unicode(); }

// Appends a text to chars case-folded when it is all ASCII, which folds to
// itself but for the capitals; false, with nothing appended, otherwise.
template <class Text>
bool appendFoldedAscii(QString& chars, Text text)
{
    bool ascii = true;
    // The whole text is checked before anything is written, so a non-ASCII text leaves chars
    // untouched for the caller's fallback.
    for (auto c : text) ascii = ascii && unit(c) < 0x80;
    if (!ascii) return false;
    const qsizetype at = chars.size();
    // The string is grown once and written in place; each capital maps to its lowercase letter by
    // adding 32, for example 'A' (0x41) to 'a' (0x61).
    chars.resize(at + text.size());
    QChar* out = chars.data() + at;
    for (auto c : text) {
        const char16_t u = unit(c);
        *out++ = QChar(u >= 'A' && u <= 'Z' ? char16_t(u + 32) : u);
    }
    return true;
}

}  // namespace

void FilterModel::Texts::appendUtf8(QByteArrayView utf8)
{
    // ASCII bytes are folded straight into chars_ without building a QString; other texts are
    // decoded and then case-folded.
    if (appendFoldedAscii(chars_, utf8))
        ends_.push_back(chars_.size());
    else
        append(QString::fromUtf8(utf8).toCaseFolded());
}

void FilterModel::Texts::appendFolded(QStringView text)
{
    if (appendFoldedAscii(chars_, text))
        ends_.push_back(chars_.size());
    else
        append(text.toString().toCaseFolded());
}

void FilterModel::Texts::appendAll(const Texts& other)
{
    const qsizetype at = chars_.size();
    chars_.append(other.chars_);
    // The other part's offsets are shifted by this part's length. Example: with at 5 and other
    // ends {2,4}, the appended ends are 7 and 9.
    for (qsizetype e : other.ends_) ends_.push_back(at + e);
}

void FilterModel::Texts::insert(int row, const std::vector<QString>& texts)
{
    QString joined;
    std::vector<qsizetype> ends;
    // Example: with ends_ {3,8}, inserting "ab" and "c" at row 1 gives s 3 and new ends {5,6}; the
    // old end 8 moves to 11, and ends_ becomes {3,5,6,11}.
    const qsizetype s = start(row);
    for (const QString& t : texts) {
        joined += t;
        ends.push_back(s + joined.size());
    }
    chars_.insert(s, joined);
    for (auto it = ends_.begin() + row; it != ends_.end(); ++it) *it += joined.size();
    ends_.insert(ends_.begin() + row, ends.begin(), ends.end());
}

void FilterModel::Texts::erase(int first, int last)
{
    // Rows first through last, inclusive, are removed; n is the number of chars they held, and
    // every later end moves down by n.
    const qsizetype s = start(first), n = ends_[last] - s;
    chars_.remove(s, n);
    ends_.erase(ends_.begin() + first, ends_.begin() + last + 1);
    for (auto it = ends_.begin() + first; it != ends_.end(); ++it) *it -= n;
}

void FilterModel::Texts::set(int row, QStringView text)
{
    // delta is negative when the new text is shorter, and the later ends shift by it either way.
    const qsizetype s = start(row), delta = text.size() - (ends_[row] - s);
    chars_.replace(s, ends_[row] - s, text.data(), text.size());
    for (auto it = ends_.begin() + row; it != ends_.end(); ++it) *it += delta;
}

// ---- filtering ----

QString FilterModel::folded(int row, int column) const { return src_->filterText(row, column).toCaseFolded(); }

// Rows are read, and searched, by several threads in chunks of about this many.
static constexpr int kRowsPerChunk = 2048;

void FilterModel::buildTexts(Texts& texts, int column, int first, int end) const
{
    // The reservation guesses about 16 chars per row.
    texts.reserve(end - first, qsizetype(end - first) * 16);
    QByteArrayView raw;
    QStringView held;
    char number[96];
    for (int r = first; r < end; ++r) {
        // The text as the server sent it or as the row holds it, when the
        // column shows it so, or a number formatted from the server's text;
        // else the text shown.
        int n = -1;
        // The raw-byte and number paths go through appendUtf8(), so they are folded too; folded()
        // already folds, so its text is appended as it is. A non-negative result from
        // numberFilterText is the length written into number.
        if (src_->rawFilterBytes(r, column, raw))
            texts.appendUtf8(raw);
        else if (src_->heldFilterText(r, column, held))
            texts.appendFolded(held);
        else if ((n = src_->numberFilterText(r, column, number)) >= 0)
            texts.appendUtf8(QByteArrayView(number, n));
        else
            texts.append(folded(r, column));
    }
}

void FilterModel::ensureCache(int column)
{
    // Nothing is done for an out-of-range column or a cache that is already built.
    if (column < 0 || column >= int(cache_.size()) || cached_[column]) return;
    const int n = sourceRows();
    Texts& texts = cache_[column];
    texts.clear();
    const int chunks = rowChunkCount(n, kRowsPerChunk);
    // One chunk is built straight into the cache. Otherwise each chunk fills only its own part,
    // and the parts are joined in chunk order after a single reserve of their total size.
    if (chunks == 1) {
        buildTexts(texts, column, 0, n);
    } else {
        std::vector<Texts> parts(chunks);
        forEachRowChunk(n, chunks, [&](int i, int first, int end) { buildTexts(parts[i], column, first, end); });
        qsizetype chars = 0;
        for (const Texts& p : parts) chars += p.charCount();
        texts.reserve(n, chars);
        for (const Texts& p : parts) texts.appendAll(p);
    }
    cached_[column] = true;
}

// Every source row searched; the texts of filtered columns not read yet are
// read on the way, each chunk searched while its texts are fresh.
std::vector<int> FilterModel::matchingRows()
{
    std::vector<int> unread;                     // columns whose texts are read here
    // For each column, its index in unread, or -1 when its needle is empty or its texts are
    // already cached.
    std::vector<int> slot(needles_.size(), -1);  // a column's place in unread
    for (int c = 0; c < int(needles_.size()); ++c) {
        if (!needles_[c].isEmpty() && c < int(cache_.size()) && !cached_[c]) {
            slot[c] = int(unread.size());
            unread.push_back(c);
        }
    }
    const int n = sourceRows();
    // Texts to read are worth the helper threads; a search of texts already
    // read is quicker done here than handed out, and waits for no other thread.
    const int chunks = unread.empty() ? 1 : rowChunkCount(n, kRowsPerChunk);
    // read[i][k] holds chunk i's texts of the k-th unread column and found[i] holds chunk i's
    // matches, so no two chunks write the same vector.
    std::vector<std::vector<Texts>> read(chunks, std::vector<Texts>(unread.size()));
    std::vector<std::vector<int>> found(chunks);
    // Read only from the helper threads: no detaching copy of a shared list.
    const QStringList& needles = needles_;
    const std::vector<Texts>& cache = cache_;
    forEachRowChunk(n, chunks, [&](int i, int first, int end) {
        for (size_t k = 0; k < unread.size(); ++k) buildTexts(read[i][k], unread[k], first, end);
        for (int r = first; r < end; ++r) {
            bool all = true;
            for (int c = 0; all && c < int(needles.size()); ++c) {
                if (needles.at(c).isEmpty()) continue;
                // Freshly read texts are indexed from the chunk's first row; the full cache is
                // indexed by source row.
                const QStringView text = slot[c] >= 0 ? read[i][slot[c]][r - first] : cache[c][r];
                // Empty needles are skipped; the row fails at the first column whose text lacks
                // its needle.
                all = text.contains(needles.at(c));
            }
            if (all) found[i].push_back(r);
        }
    });
    // The chunk parts of each read column become its cache, joined in chunk order after one
    // reserve.
    for (size_t k = 0; k < unread.size(); ++k) {
        Texts& texts = cache_[unread[k]];
        qsizetype chars = 0;
        for (const auto& part : read) chars += part[k].charCount();
        texts.clear();
        texts.reserve(n, chars);
        for (const auto& part : read) texts.appendAll(part[k]);
        cached_[unread[k]] = true;
    }
    // A single chunk's list is the answer and is moved out; otherwise the lists are joined in the
    // same chunk order as the cache parts.
    if (chunks == 1) return std::move(found[0]);
    size_t total = 0;
    for (const auto& f : found) total += f.size();
    std::vector<int> rows;
    rows.reserve(total);
    for (const auto& f : found) rows.insert(rows.end(), f.begin(), f.end());
    return rows;
}

void FilterModel::warmUp(int column) { ensureCache(column); }

void FilterModel::setFilterText(int column, const QString& text)
{
    if (!src_ || column < 0 || column >= src_->columnCount()) return;
    // Needle lists shorter than the column count are padded by dropCaches(), which also empties
    // every cache.
    if (column >= rawNeedles_.size()) dropCaches();
    // An unchanged text does not trigger a new filter.
    if (rawNeedles_[column] == text) return;
    rawNeedles_[column] = text;
    needles_[column] = text.toCaseFolded();
    applyFilter();
}

QString FilterModel::filterText(int column) const
{
    return column >= 0 && column < rawNeedles_.size() ? rawNeedles_[column] : QString();
}

void FilterModel::clearFilter()
{
    bool any = false;
    for (int c = 0; c < rawNeedles_.size(); ++c) {
        any = any || !rawNeedles_[c].isEmpty();
        rawNeedles_[c].clear();
        needles_[c].clear();
    }
    // The filter is re-applied when a needle was set or rows are still filtered; otherwise nothing
    // changes.
    if (any || filtered_) applyFilter();
}

bool FilterModel::matches(int row) const
{
    for (int c = 0; c < needles_.size(); ++c) {
        // Expects the cache of every column with a non-empty needle to be built; applyFilter()
        // ensures this before calling.
        if (!needles_[c].isEmpty() && !cache_[c][row].contains(needles_[c])) return false;
    }
    return true;
}

void FilterModel::applyFilter()
{
    emit aboutToApply();
    bool active = false;
    for (const QString& n : needles_) active = active || !n.isEmpty();
    if (!active) {
        // refiltering_ is true only if no value changed since the last computation; std::exchange
        // also clears valuesChanged_ for the next round.
        refiltering_ = !std::exchange(valuesChanged_, false);
        beginResetModel();
        filtered_ = false;
        rows_.clear();
        // The list is released, not only emptied, because unfiltered rows map as themselves.
        rows_.shrink_to_fit();
        count_ = sourceRows();
        appliedNeedles_ = needles_;
        endResetModel();
        refiltering_ = false;
        emit filterApplied();
        return;
    }
    // A filter that only grew can only drop rows: search the rows still shown.
    bool narrower = filtered_ && !stale_ && appliedNeedles_.size() == needles_.size();
    for (int c = 0; narrower && c < needles_.size(); ++c) narrower = needles_[c].contains(appliedNeedles_[c]);
    std::vector<int> shown;
    if (narrower) {
        for (int c = 0; c < needles_.size(); ++c) {
            // The caches are built before matches() reads them.
            if (!needles_[c].isEmpty()) ensureCache(c);
        }
        shown.reserve(rows_.size());
        for (int r : rows_) {
            if (matches(r)) shown.push_back(r);
        }
    } else {
        shown = matchingRows();
    }
    refiltering_ = !std::exchange(valuesChanged_, false);
    beginResetModel();
    rows_ = std::move(shown);
    filtered_ = true;
    stale_ = false;
    appliedNeedles_ = needles_;
    endResetModel();
    refiltering_ = false;
    emit filterApplied();
}

int FilterModel::sourceRow(int row) const
{
    if (!filtered_) return row >= 0 && row < count_ ? row : -1;
    return row >= 0 && row < int(rows_.size()) ? rows_[row] : -1;
}

int FilterModel::proxyRow(int sourceRow) const
{
    if (!filtered_) return sourceRow >= 0 && sourceRow < count_ ? sourceRow : -1;
    // rows_ is ascending, so a binary search finds the row or proves it is filtered out.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), sourceRow);
    return it != rows_.end() && *it == sourceRow ? int(it - rows_.begin()) : -1;
}

std::pair<int, int> FilterModel::proxyRange(int first, int last) const
{
    if (!filtered_) {
        // Example: first -2 and last 10 with count_ 5 gives {0,4}.
        return {std::max(first, 0), std::min(last, count_ - 1)};
    }
    // a is the first shown row whose source row is at least first, and b is the last whose source
    // row is at most last. Example: with rows_ {2,5,9} and the range [3,8], the result is {1,1};
    // when no row is shown, a > b.
    const int a = int(std::lower_bound(rows_.begin(), rows_.end(), first) - rows_.begin());
    const int b = int(std::upper_bound(rows_.begin(), rows_.end(), last) - rows_.begin()) - 1;
    return {a, b};
}

QModelIndex FilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!src_ || !proxyIndex.isValid()) return {};
    const int r = sourceRow(proxyIndex.row());
    return r < 0 ? QModelIndex() : src_->index(r, proxyIndex.column());
}

QModelIndex FilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!src_ || !sourceIndex.isValid()) return {};
    const int r = proxyRow(sourceIndex.row());
    return r < 0 ? QModelIndex() : createIndex(r, sourceIndex.column());
}

QModelIndex FilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return {};
    return createIndex(row, column);
}

QModelIndex FilterModel::parent(const QModelIndex&) const { return {}; }

// The model is flat, so the given index's parent plays no part.
QModelIndex FilterModel::sibling(int row, int column, const QModelIndex&) const { return index(row, column); }

int FilterModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return filtered_ ? int(rows_.size()) : count_;
}

int FilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !src_ ? 0 : src_->columnCount();
}

// ---- source signals ----

void FilterModel::onAboutToReset() { beginResetModel(); }

void FilterModel::onReset()
{
    // The reset begun in onAboutToReset() ends here; the caches are dropped so matchingRows()
    // reads the new rows.
    valuesChanged_ = false;
    dropCaches();
    count_ = sourceRows();
    const bool active = filtered_;
    filtered_ = false;
    rows_.clear();
    if (active) {
        // Re-apply the filter to the new rows inside the same reset.
        rows_ = matchingRows();
        filtered_ = true;
        stale_ = false;
    }
    endResetModel();
}

void FilterModel::onColumnsChanged()
{
    const int cols = src_->columnCount();
    // The needle lists are cut to the new column count, and appliedNeedles_ is cleared so the next
    // apply cannot take the narrowing path.
    rawNeedles_ = rawNeedles_.mid(0, cols);
    needles_ = needles_.mid(0, cols);
    appliedNeedles_.clear();
    dropCaches();
    filtered_ = false;
    rows_.clear();
    count_ = sourceRows();
    // This closes the reset begun on columnsAboutToBeRemoved; applyFilter() then runs its own
    // reset.
    endResetModel();
    bool active = false;
    for (const QString& n : needles_) active = active || !n.isEmpty();
    if (active) applyFilter();
}

// A new column has no filter text: the shown rows stay, and the view keeps
// the other columns as they are.
void FilterModel::onColumnsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    if (!parent.isValid()) beginInsertColumns({}, first, last);
}

void FilterModel::onColumnsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    const int n = last - first + 1;
    for (QStringList* l : {&rawNeedles_, &needles_, &appliedNeedles_}) {
        if (first <= l->size())
            for (int i = 0; i < n; ++i) l->insert(first, QString());
    }
    if (first <= int(cache_.size())) {
        cache_.insert(cache_.begin() + first, n, {});
        cached_.insert(cached_.begin() + first, n, false);
    }
    // Any mismatch with the source's column count falls back to dropCaches(), which empties the
    // caches and pads the needles.
    if (int(cache_.size()) != src_->columnCount() || rawNeedles_.size() < src_->columnCount()) dropCaches();
    endInsertColumns();
}

void FilterModel::onRowsAboutToBeInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    // New rows are shown (while filtered too), at their place among the shown rows.
    const int at = filtered_ ? int(std::lower_bound(rows_.begin(), rows_.end(), first) - rows_.begin()) : first;
    beginInsertRows({}, at, at + (last - first));
}

void FilterModel::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    const int n = last - first + 1;
    for (int c = 0; c < int(cache_.size()); ++c) {
        if (!cached_[c]) continue;
        // A cache that ends before first cannot take the new rows, so it is dropped and read again
        // later.
        if (first > int(cache_[c].size())) {
            cached_[c] = false;
            cache_[c].clear();
            continue;
        }
        std::vector<QString> texts;
        for (int r = first; r <= last; ++r) texts.push_back(folded(r, c));
        cache_[c].insert(first, texts);
    }
    if (!filtered_) {
        count_ += n;
        endInsertRows();
        return;
    }
    auto pos = std::lower_bound(rows_.begin(), rows_.end(), first);
    const int at = int(pos - rows_.begin());
    // Example: rows_ {1,4} with rows 3 and 4 inserted (n 2): 4 becomes 6, then 3 and 4 are
    // inserted, giving {1,3,4,6}. stale_ then keeps the next filter from only narrowing.
    for (auto it = pos; it != rows_.end(); ++it) *it += n;
    std::vector<int> added;
    for (int r = first; r <= last; ++r) added.push_back(r);
    rows_.insert(rows_.begin() + at, added.begin(), added.end());
    stale_ = true;
    endInsertRows();
}

void FilterModel::onRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Cleared on every call, so a removal under a child parent never ends a removal that was not
    // begun.
    removing_ = false;
    if (parent.isValid()) return;
    // Only rows that are shown leave the view; if none in the range are shown, nothing is begun.
    const auto [a, b] = proxyRange(first, last);
    if (a <= b) {
        beginRemoveRows({}, a, b);
        removing_ = true;
    }
}

void FilterModel::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid()) return;
    const int n = last - first + 1;
    for (int c = 0; c < int(cache_.size()); ++c) {
        if (!cached_[c]) continue;
        // A cache that covers last has the rows cut out; a shorter one is dropped.
        if (last < int(cache_[c].size())) {
            cache_[c].erase(first, last);
        } else {
            cached_[c] = false;
            cache_[c].clear();
        }
    }
    if (!filtered_) {
        count_ -= n;
    } else {
        auto a = std::lower_bound(rows_.begin(), rows_.end(), first);
        auto b = std::upper_bound(rows_.begin(), rows_.end(), last);
        const int from = int(a - rows_.begin());
        rows_.erase(a, b);
        // Shown entries in the removed range go, and later source rows move down by n.
        for (int i = from; i < int(rows_.size()); ++i) rows_[i] -= n;
    }
    if (removing_) {
        removing_ = false;
        endRemoveRows();
    }
}

void FilterModel::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!topLeft.isValid()) return;
    // Marks that the next apply is not a pure refilter.
    valuesChanged_ = true;
    const int r0 = topLeft.row(), r1 = bottomRight.row();
    for (int c = topLeft.column(); c <= bottomRight.column() && c < int(cache_.size()); ++c) {
        if (!cached_[c]) continue;
        // A change spanning more than 65 rows drops the column's cache instead of updating each
        // row.
        if (r1 - r0 > 64) {  // many rows: read again when next needed
            cached_[c] = false;
            cache_[c].clear();
            continue;
        }
        for (int r = r0; r <= r1 && r < int(cache_[c].size()); ++r) cache_[c].set(r, folded(r, c));
    }
    // A changed row may now pass or fail the filter, so the next apply searches every row.
    if (filtered_) stale_ = true;
    const auto [a, b] = proxyRange(r0, r1);
    // Only the shown rows in the range are forwarded, in proxy numbers.
    if (a <= b) emit dataChanged(index(a, topLeft.column()), index(b, bottomRight.column()));
}

void FilterModel::onHeaderDataChanged(Qt::Orientation orientation, int first, int last)
{
    // Column headers do not depend on the row filter; row headers are mapped to shown rows.
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, first, last);
        return;
    }
    const auto [a, b] = proxyRange(first, last);
    if (a <= b) emit headerDataChanged(orientation, a, b);
}

}  // namespace vx::ui
