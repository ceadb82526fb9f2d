// The host of tests: records every call with its arguments in order and answers the calls that
// return something with what the test set. It never calls back on its own; a test posts the
// callbacks it wants with World::PostHostMessage.
// Supports: Call, CallBool, CallString, Vibrate. Does not: play anything or answer by itself.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/host_bridge.h"

namespace host {

struct HostCall {
    std::string method;
    engine::HostArguments arguments;

    friend bool operator==(const HostCall&, const HostCall&) = default;
};

class ScriptedHost final : public engine::HostBridge {
  public:
    void Call(std::string_view method, const engine::HostArguments& arguments) override;
    bool CallBool(std::string_view method, const engine::HostArguments& arguments) override;
    std::string CallString(std::string_view method,
                           const engine::HostArguments& arguments) override;
    void Vibrate(std::int32_t milliseconds) override;

    /// What CallBool and CallString answer for a method (false and "" until set).
    void AnswerBool(std::string method, bool answer) { _bools[std::move(method)] = answer; }
    void AnswerString(std::string method, std::string answer) {
        _strings[std::move(method)] = std::move(answer);
    }

    const std::vector<HostCall>& Calls() const { return _calls; }
    std::vector<HostCall> CallsTo(std::string_view method) const;
    const std::vector<std::int32_t>& Vibrations() const { return _vibrations; }
    void Clear() {
        _calls.clear();
        _vibrations.clear();
    }

  private:
    std::vector<HostCall> _calls;
    std::vector<std::int32_t> _vibrations;
    std::map<std::string, bool, std::less<>> _bools;
    std::map<std::string, std::string, std::less<>> _strings;
};

}  // namespace host
