// FIFOs in the place of files, for tests that the game never waits on one. The work under test
// runs on a thread of the test: when it has not ended by its deadline, the test opens the FIFO
// itself, which lets a blocked open or read return, so the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

namespace test {

/// Makes a FIFO at `path`; false when the system will not.
inline bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

/// Runs `work` on a thread; true when it ended within `limit`. When it did not, `fifo` is opened
/// for reading and writing (and closed again) until the work ends, and the answer is false.
inline bool EndsWithin(const std::function<void()>& work, const std::filesystem::path& fifo,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool inTime = done.wait_for(limit) == std::future_status::ready;
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // O_RDWR on a FIFO never blocks, and it is both the reader and the writer a blocked
        // open waits for; closing it ends a blocked read with the end of the file.
        const int unblock = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (unblock >= 0) {
            ::close(unblock);
        }
    }
    runner.join();
    done.get();
    return inTime;
}

}  // namespace test
