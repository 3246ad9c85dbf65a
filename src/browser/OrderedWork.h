#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kw {

// Runs work(0) .. work(count - 1) on up to `threads` worker threads and hands each result to
// `take` on the calling thread in index order, each as soon as it and all before it are
// done; so the caller sees exactly what a loop over the indexes would give, in the same
// order. `take` returns false to stop. An exception thrown by work(i) is rethrown here when
// index i's turn comes, as the loop would have met it. The work must not touch anything
// the calling thread uses meanwhile; every worker has ended when this returns.
template <typename Result>
void RunInOrder(std::size_t count, int threads, const std::function<Result(std::size_t)>& work,
                const std::function<bool(Result&)>& take) {
    const std::size_t workers = std::min<std::size_t>(count, threads > 0 ? threads : 1);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = work(i);
            if (!take(result)) return;
        }
        return;
    }

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        std::atomic<bool> done{false};
    };
    struct Shared {
        explicit Shared(std::size_t n) : results(n) {}
        std::vector<Slot> results;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> awaited{0};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable ready;
    } shared(count);

    auto worker = [&shared, &work, count] {
        for (;;) {
            if (shared.stop.load()) return;
            const std::size_t i = shared.next.fetch_add(1);
            if (i >= count) return;
            Slot& slot = shared.results[i];
            try {
                slot.result.emplace(work(i));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done.store(true);
            // The caller sleeps only on the index it awaits; it set `awaited` before it last
            // looked at `done`, so one of the two sides always sees the other.
            if (shared.awaited.load() == i) {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                shared.ready.notify_one();
            }
        }
    };

    // Stops and joins the workers on every way out, an exception included.
    struct Crew {
        Shared& shared;
        std::vector<std::thread> threads;
        ~Crew() {
            shared.stop.store(true);
            for (std::thread& t : threads) t.join();
        }
    } crew{shared, {}};
    crew.threads.reserve(workers);
    for (std::size_t t = 0; t < workers; ++t) crew.threads.emplace_back(worker);

    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = shared.results[i];
        shared.awaited.store(i);
        if (!slot.done.load()) {
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.ready.wait(lock, [&slot] { return slot.done.load(); });
        }
        if (slot.error) std::rethrow_exception(slot.error);
        const bool more = take(*slot.result);
        slot.result.reset();
        if (!more) return;
    }
}

}  // namespace kw
