/*
 * Stores each call and looks up the prepared answer by method name alone, so the arguments never
 * change what is returned.
 */
#include "host/scripted_host.h"

namespace host {

void ScriptedHost::Call(std::string_view method, const engine::HostArguments& arguments) {
    _calls.push_back({std::string(method), arguments});
}

bool ScriptedHost::CallBool(std::string_view method, const engine::HostArguments& arguments) {
    // Recorded before the lookup, so a call without a prepared answer still shows up in the list.
    Call(method, arguments);
    const auto found = _bools.find(method);
    return found != _bools.end() && found->second;
}

std::string ScriptedHost::CallString(std::string_view method,
                                     const engine::HostArguments& arguments) {
    Call(method, arguments);
    const auto found = _strings.find(method);
    return found == _strings.end() ? std::string() : found->second;
}

// Kept apart from the calls: CallsTo("vibrate") does not find these.
void ScriptedHost::Vibrate(std::int32_t milliseconds) {
    _vibrations.push_back(milliseconds);
}

// Returns copies in call order, which stay valid after Clear or further calls.
std::vector<HostCall> ScriptedHost::CallsTo(std::string_view method) const {
    std::vector<HostCall> matching;
    for (const HostCall& call : _calls) {
        if (call.method == method) {
            matching.push_back(call);
        }
    }
    return matching;
}

}  // namespace host
