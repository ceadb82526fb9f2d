/*
 * Guards one vector with a mutex: posting appends, and taking swaps in an empty one instead of
 * copying messages.
 */
#include "host/jni/callback_inbox.h"

namespace host {

void CallbackInbox::Post(engine::HostMessage message) {
    std::lock_guard lock(_mutex);
    _messages.push_back(std::move(message));
}

std::vector<engine::HostMessage> CallbackInbox::TakeAll() {
    std::vector<engine::HostMessage> taken;
    std::lock_guard lock(_mutex);
    taken.swap(_messages);
    return taken;
}

}  // namespace host
