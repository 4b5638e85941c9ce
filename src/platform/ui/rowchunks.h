#pragma once
// Work over many rows split into consecutive chunks done by several threads
// at once: the calling thread takes chunks too and waits for the others, so
// the work is over when the call returns (with no helper thread free, the
// calling thread does every chunk). The work may only read what no other
// thread changes meanwhile.
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vx::ui {

// How many chunks of about minRows rows n rows make.
inline int rowChunkCount(int n, int minRows) { return std::clamp(n / std::max(minRows, 1), 1, 64); }

// Calls work(chunk, first, end) once for rows [first, end) of each chunk;
// chunk i holds rows before those of chunk i + 1.
template <class Work>
void forEachRowChunk(int n, int chunks, Work&& work)
{
    if (chunks <= 1) {
        work(0, 0, n);
        return;
    }
    const std::function<void(int)> run = [&](int i) {
        work(i, int(qint64(n) * i / chunks), int(qint64(n) * (i + 1) / chunks));
    };
    struct State {
        std::atomic<int> next{0};
        std::mutex m;
        std::condition_variable cv;
        int done = 0;
    };
    auto st = std::make_shared<State>();
    // A helper that starts late finds every chunk taken and touches nothing
    // of this call, which may have returned by then.
    auto take = [st, chunks, fn = &run] {
        for (int i; (i = st->next.fetch_add(1)) < chunks;) {
            (*fn)(i);
            std::lock_guard lock(st->m);
            if (++st->done == chunks) st->cv.notify_all();
        }
    };
    const int helpers = std::min(chunks, std::clamp(QThread::idealThreadCount(), 1, 8)) - 1;
    for (int i = 0; i < helpers; ++i) QThreadPool::globalInstance()->start(take);
    take();
    std::unique_lock lock(st->m);
    st->cv.wait(lock, [&] { return st->done == chunks; });
}

}  // namespace vx::ui
