#pragma once

// FIFOs are POSIX ones: nothing here on Windows.
#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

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
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        released = writer >= 0;
        if (writer >= 0) ::close(writer);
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

#endif  // _WIN32
