// An answer body for the test server that trickles out in pieces without a length, and counts
// what got out before the client went away. A caller that stops reading early shows as a body
// that ended before it was whole. The pauses only pace the body; nothing is timed. Must outlive
// the server that serves it.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <utility>

namespace test {

class SlowBody {
  public:
    /// `start` first, then zero bytes up to `total`.
    SlowBody(std::string start, std::size_t total, std::size_t piece = 32 * 1024,
             std::chrono::milliseconds pause = std::chrono::milliseconds(2))
        : _start(std::move(start)), _total(total), _piece(piece), _pause(pause) {}

    void Serve(httplib::Response& response) {
        response.set_chunked_content_provider(
            "application/octet-stream",
            [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= _total) {
                    _whole = true;
                    _ended = true;
                    sink.done();
                    return true;
                }
                std::string piece(std::min(_piece, _total - offset), '\0');
                for (std::size_t i = 0; i < piece.size() && offset + i < _start.size(); ++i) {
                    piece[i] = _start[offset + i];
                }
                if (!sink.write(piece.data(), piece.size())) {
                    _ended = true;
                    return false;
                }
                _served += piece.size();
                std::this_thread::sleep_for(_pause);
                return true;
            },
            [this](bool) { _ended = true; });
    }

    std::size_t Total() const { return _total; }
    /// Bytes handed to the connection so far.
    std::size_t Served() const { return _served; }
    bool Whole() const { return _whole; }
    bool Ended() const { return _ended; }

  private:
    std::string _start;
    std::size_t _total;
    std::size_t _piece;
    std::chrono::milliseconds _pause;
    std::atomic<std::size_t> _served = 0;
    std::atomic<bool> _whole = false;
    std::atomic<bool> _ended = false;
};

}  // namespace test
