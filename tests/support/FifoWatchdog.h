#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "TestSystem.h"

namespace kw::test {

// Runs `work`; should it still be blocked in opening the FIFO after a minute, a writer
// opens the FIFO to release it, and the test fails instead of hanging.
inline void WithoutBlockingOn(const QString& fifo, const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool released = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
        released = releaseFifoReader(fifo);
    });
    work();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    EXPECT_FALSE(released) << "blocked in opening the FIFO";
}

}  // namespace kw::test
