#pragma once

#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ThreadHandover.h"

namespace kw {

// Runs work(0) .. work(count - 1) on the calling thread and up to `helpers` threads of `pool`,
// and hands each result to `take` on the calling thread in index order, each as soon as it
// and all before it are done; so the caller sees exactly what a loop over the indexes would
// give, in the same order. `take` returns false to stop. An exception thrown by work(i) is
// rethrown here when index i's turn comes, as the loop would have met it. The work must not
// touch anything the calling thread uses meanwhile. Every helper has left the work when
// this returns.
//
// The calling thread works alone for the first `aloneTime`, so a small folder costs
// what the plain loop costs; after that the helpers join, and the calling thread goes on
// working while the result it waits for is not ready.
// Work that ends within this time is not worth waking a helper for.
inline constexpr std::chrono::microseconds kAloneTime{500};

template <typename Result>
void RunInOrder(std::size_t count, QThreadPool* pool, int helpers,
                const std::function<Result(std::size_t)>& work,
                const std::function<bool(Result&)>& take,
                std::chrono::microseconds aloneTime = kAloneTime) {
    const auto aloneUntil = std::chrono::steady_clock::now() + aloneTime;
    const bool mayHelp = pool && helpers > 0;
    std::size_t first = 0;
    for (; first < count; ++first) {
        if (mayHelp && std::chrono::steady_clock::now() >= aloneUntil) break;
        Result result = work(first);
        if (!take(result)) return;
    }
    if (first >= count) return;
    const std::size_t helperCount = std::min<std::size_t>(count - first - 1, helpers);
    if (helperCount == 0) {
        for (std::size_t i = first; i < count; ++i) {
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
    // Shared with the helpers; a helper that starts late finds no index left and leaves
    // without touching the work.
    struct Shared {
        explicit Shared(std::size_t n, const std::function<Result(std::size_t)>& w)
            : results(n), work(w) {}
        std::vector<Slot> results;
        const std::function<Result(std::size_t)>& work;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> awaited{0};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t helpersRunning = 0;

        // Claims and runs one index; false when none is left.
        bool runOne() {
            if (stop.load()) return false;
            const std::size_t i = next.fetch_add(1);
            if (i >= results.size()) return false;
            Slot& slot = results[i];
            try {
                slot.result.emplace(work(i));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done.store(true);
            // The caller sleeps only on the index it awaits; it set `awaited` before it last
            // looked at `done`, so one of the two sides always sees the other.
            if (awaited.load() == i) {
                const std::lock_guard<std::mutex> lock(mutex);
                changed.notify_all();
            }
            return true;
        }
    };
    auto shared = std::make_shared<Shared>(count, work);
    shared->helpersRunning = helperCount;
    shared->next.store(first);

    // Stops the helpers and waits until each has left, on every way out.
    struct Crew {
        Shared& shared;
        ~Crew() {
            shared.stop.store(true);
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.changed.wait(lock, [this] { return shared.helpersRunning == 0; });
        }
    } crew{*shared};
    for (std::size_t h = 0; h < helperCount; ++h) {
        StartOnPool(*pool, [shared] {
            while (shared->runOne()) {
            }
            const std::lock_guard<std::mutex> lock(shared->mutex);
            --shared->helpersRunning;
            shared->changed.notify_all();
        });
    }

    for (std::size_t i = first; i < count; ++i) {
        Slot& slot = shared->results[i];
        shared->awaited.store(i);
        while (!slot.done.load()) {
            if (shared->runOne()) continue;
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->changed.wait(lock, [&slot] { return slot.done.load(); });
        }
        if (slot.error) std::rethrow_exception(slot.error);
        const bool more = take(*slot.result);
        slot.result.reset();
        if (!more) return;
    }
}

}  // namespace kw
