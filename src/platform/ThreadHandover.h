#pragma once

#include <QRunnable>
#include <QThreadPool>
#include <functional>
#include <utility>

// QThreadPool::start and a queued call order everything the sending thread did before them
// before what the receiving thread does in the work they hand over, through Qt's own locks.
// ThreadSanitizer sees only instrumented code and Qt is not, so in a tsan build it would take
// every capture of such work for a race. StartOnPool and HandedOver tell it of the handover:
// the sending thread's last touch of the work releases what the receiving thread acquires
// before it runs it, and the thread that destroys it acquires too. Outside a tsan build they
// are QThreadPool::start and the work itself.

#if defined(__SANITIZE_THREAD__)
#define KW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KW_THREAD_SANITIZER 1
#endif
#endif

#ifdef KW_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace kw {

#ifdef KW_THREAD_SANITIZER

// The object's own address is the token: the receiving thread knows it without reading
// anything the sending thread wrote. A runnable of our own, because the one Qt makes of a
// std::function is written after the sending thread's last instrumented touch.
class HandedRunnable final : public QRunnable {
public:
    explicit HandedRunnable(std::function<void()> work) : work_(std::move(work)) {
        __tsan_release(this);
    }
    ~HandedRunnable() override { __tsan_acquire(this); }
    void run() override {
        __tsan_acquire(this);
        work_();
    }

private:
    std::function<void()> work_;
};

inline void StartOnPool(QThreadPool& pool, std::function<void()> work) {
    pool.start(new HandedRunnable(std::move(work)));
}

// A queued call's functor: Qt makes it from this one in place and moves it no more. The
// sending thread may destroy it after the receiving one ran it (the last of Qt's references
// to it goes there), so the call releases once more as it ends.
template <typename Work>
class HandedWork {
public:
    explicit HandedWork(Work work) : work_(std::move(work)) { __tsan_release(this); }
    HandedWork(HandedWork&& other) noexcept : work_(std::move(other.work_)) {
        __tsan_release(this);
    }
    HandedWork(const HandedWork& other) : work_(other.work_) { __tsan_release(this); }
    HandedWork& operator=(const HandedWork&) = delete;
    HandedWork& operator=(HandedWork&&) = delete;
    ~HandedWork() { __tsan_acquire(this); }

    decltype(auto) operator()() {
        __tsan_acquire(this);
        const Ran ran{this};
        return work_();
    }

private:
    struct Ran {
        HandedWork* work;
        ~Ran() { __tsan_release(work); }
    };
    Work work_;
};

template <typename Work>
HandedWork<Work> HandedOver(Work work) {
    return HandedWork<Work>(std::move(work));
}

#else

inline void StartOnPool(QThreadPool& pool, std::function<void()> work) {
    pool.start(std::move(work));
}

template <typename Work>
Work HandedOver(Work work) {
    return work;
}

#endif

}  // namespace kw
