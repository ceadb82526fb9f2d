// The callbacks the Java side has sent and the game has not yet taken. Java threads post, the
// game's thread takes them all once a frame; nothing else happens under the lock.
#pragma once

#include <mutex>
#include <vector>

#include "engine/platform/host_bridge.h"

namespace host {

class CallbackInbox {
  public:
    void Post(engine::HostMessage message);
    /// Everything posted so far, in the order it was posted.
    std::vector<engine::HostMessage> TakeAll();

  private:
    std::mutex _mutex;
    std::vector<engine::HostMessage> _messages;
};

}  // namespace host
