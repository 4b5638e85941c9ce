#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/data/connection.h"
#include "platform/data/result_p.h"

namespace vx::data {
namespace {

// A growing array of plain values in one allocation. Once large it lives in
// pages of its own: it grows by remapping them, never by a copy beside the
// old block, and its pages go back to the system the moment it is freed.
template <class T>
class Block {
public:
    Block() = default;
    ~Block() { release(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    const T* data() const { return p_; }
    size_t size() const { return n_; }
    size_t bytes() const { return cap_ * sizeof(T); }
    const T& operator[](size_t i) const { return p_[i]; }

    // Room for n more values; they are written at end() and kept by grow(n).
    T* end(size_t n)
    {
        if (n_ + n > cap_) resize(std::max(n_ + n, cap_ + cap_ / 2 + 256));
        return p_ + n_;
    }
    void grow(size_t n) { n_ += n; }
    void push(T v)
    {
        *end(1) = v;
        ++n_;
    }
    void fit()
    {
        if (cap_ > n_ && n_ > 0) resize(n_);
    }

private:
    static constexpr size_t kPaged = size_t(1) << 20;  // bytes from which a block has pages of its own

    static size_t pages(size_t bytes)
    {
        static const size_t page = size_t(sysconf(_SC_PAGESIZE));
        return (bytes + page - 1) / page * page;
    }
    void resize(size_t cap)
    {
        const size_t want = cap * sizeof(T);
        void* q = nullptr;
        if (want < kPaged && !paged_) {
            q = std::realloc(p_, want);
        } else if (paged_) {
            q = ::mremap(p_, mapped_, pages(want), MREMAP_MAYMOVE);
            if (q == MAP_FAILED) throw std::bad_alloc();
            mapped_ = pages(want);
        } else {
            q = ::mmap(nullptr, pages(want), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (q == MAP_FAILED) throw std::bad_alloc();
            if (n_ > 0) std::memcpy(q, p_, n_ * sizeof(T));
            std::free(p_);
            paged_ = true;
            mapped_ = pages(want);
        }
        if (!q) throw std::bad_alloc();
        p_ = static_cast<T*>(q);
        cap_ = paged_ ? mapped_ / sizeof(T) : cap;
    }
    void release()
    {
        if (paged_)
            ::munmap(p_, mapped_);
        else
            std::free(p_);
    }

    T* p_ = nullptr;
    size_t n_ = 0, cap_ = 0;
    bool paged_ = false;
    size_t mapped_ = 0;
};

// Once an answer this large is freed, the memory the allocator holds free
// (the small blocks the answer arrived in, the copies it replaced) is given
// back to the system, not kept among blocks still in use.
constexpr size_t kReturnedBytes = size_t(8) << 20;

}  // namespace

// Every cell's text followed by a 0 byte, row after row; a null cell takes no
// byte at all, which is what tells it from an empty text (one 0 byte).
struct Result::Data {
    std::vector<QByteArray> names;
    std::vector<unsigned> types;
    int rows = 0;
    int cols = -1;  // unknown until the first answer
    qlonglong affected = 0;
    Block<uint64_t> rowStart;  // where each row starts in bytes
    Block<uint32_t> cellEnd;   // where each cell ends, from its row's start
    Block<char> bytes;

    size_t held() const { return rowStart.bytes() + cellEnd.bytes() + bytes.bytes(); }

    void columnsOf(const PGresult* r)
    {
        if (cols >= 0) return;
        cols = PQnfields(r);
        for (int c = 0; c < cols; ++c) {
            names.emplace_back(PQfname(r, c));
            types.push_back(PQftype(r, c));
        }
    }
    // [start, end) of a cell in its row; empty for a null cell.
    std::pair<uint32_t, uint32_t> cell(int row, int col) const
    {
        const size_t at = size_t(row) * size_t(cols) + size_t(col);
        return {col == 0 ? 0 : cellEnd[at - 1], cellEnd[at]};
    }
    bool inRange(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }
};

// ---- Result ----

int Result::rowCount() const { return d_ ? d_->rows : 0; }
int Result::columnCount() const { return d_ ? std::max(d_->cols, 0) : 0; }

QString Result::columnName(int col) const
{
    return d_ && col >= 0 && col < columnCount() ? QString::fromUtf8(d_->names[col]) : QString();
}

int Result::columnIndex(const QString& name) const
{
    const int n = columnCount();
    for (int c = 0; c < n; ++c)
        if (name.compare(QString::fromUtf8(d_->names[c]), Qt::CaseInsensitive) == 0) return c;
    return -1;
}

unsigned Result::columnType(int col) const { return d_ && col >= 0 && col < columnCount() ? d_->types[col] : 0; }

bool Result::isNullAt(int row, int col) const
{
    if (!d_ || !d_->inRange(row, col)) return true;
    const auto [start, end] = d_->cell(row, col);
    return start == end;
}

const char* Result::rawAt(int row, int col) const
{
    if (!d_ || !d_->inRange(row, col)) return "";
    const auto [start, end] = d_->cell(row, col);
    return start == end ? "" : d_->bytes.data() + d_->rowStart[row] + start;
}

int Result::rawLength(int row, int col) const
{
    if (!d_ || !d_->inRange(row, col)) return 0;
    const auto [start, end] = d_->cell(row, col);
    return start == end ? 0 : int(end - start - 1);
}

qlonglong Result::affectedRows() const { return d_ ? d_->affected : 0; }

// ---- building ----

namespace detail {

namespace {

void release(Result::Data* d)
{
    const size_t held = d->held();
    delete d;
#if defined(__GLIBC__)
    if (held >= kReturnedBytes) malloc_trim(0);
#else
    Q_UNUSED(held);
#endif
}

}  // namespace

ResultBuilder::ResultBuilder() : d_(new Result::Data, release) {}

ResultBuilder::~ResultBuilder() = default;

void ResultBuilder::addRows(const PGresult* answer)
{
    Result::Data& d = *d_;
    d.columnsOf(answer);
    const int n = PQntuples(answer);
    for (int r = 0; r < n; ++r) {
        size_t total = 0;
        for (int c = 0; c < d.cols; ++c)
            if (!PQgetisnull(answer, r, c)) total += size_t(PQgetlength(answer, r, c)) + 1;
        char* out = d.bytes.end(total);
        uint32_t* ends = d.cellEnd.end(size_t(d.cols));
        uint32_t at = 0;
        for (int c = 0; c < d.cols; ++c) {
            if (!PQgetisnull(answer, r, c)) {
                const int len = PQgetlength(answer, r, c);
                std::memcpy(out + at, PQgetvalue(answer, r, c), size_t(len));
                out[at + uint32_t(len)] = 0;
                at += uint32_t(len) + 1;
            }
            ends[c] = at;
        }
        d.rowStart.push(d.bytes.size());
        d.bytes.grow(total);
        d.cellEnd.grow(size_t(d.cols));
        ++d.rows;
    }
}

void ResultBuilder::finish(const PGresult* answer)
{
    d_->columnsOf(answer);
    if (PQntuples(answer) > 0) addRows(answer);
    d_->affected = QByteArray(PQcmdTuples(const_cast<PGresult*>(answer))).toLongLong();
}

Result ResultBuilder::take()
{
    Result::Data& d = *d_;
    if (d.cols < 0) d.cols = 0;
    d.rowStart.fit();
    d.cellEnd.fit();
    d.bytes.fit();
    Result r;
    r.d_ = std::move(d_);
    return r;
}

}  // namespace detail
}  // namespace vx::data
