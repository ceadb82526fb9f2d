// The bridge to the host that runs the game: on a phone, the activity that wraps the ad network,
// WeChat, sharing and event reports; on a desktop or in a test, a stand-in from host/. The game
// calls the host by method name with text, 32-bit integer and 32-bit float arguments; the host
// answers later through callbacks, queued as messages (the receiving object's name, a method
// name, at most one text) that the World delivers on the main thread between frames.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using HostArgument = std::variant<std::string, std::int32_t, float>;
using HostArguments = std::vector<HostArgument>;

/// A callback from the host: a method of the components of the named object.
struct HostMessage {
    std::string objectName;
    std::string method;
    std::optional<std::string> text;
};

class HostBridge {
  public:
    virtual ~HostBridge() = default;

    virtual void Call(std::string_view method, const HostArguments& arguments) = 0;
    virtual bool CallBool(std::string_view method, const HostArguments& arguments) = 0;
    virtual std::string CallString(std::string_view method, const HostArguments& arguments) = 0;
    /// Vibrates the device (a platform call of its own, not a host method).
    virtual void Vibrate(std::int32_t milliseconds) = 0;
    /// Called by the World at the start of every frame, before the queued messages are
    /// delivered: a host that answers on its own (after a delay of game time) posts them here.
    virtual void Advance(double gameTime) { (void)gameTime; }
};

/// No host at all: calls do nothing, CallBool answers false, CallString the empty text.
class NullHostBridge final : public HostBridge {
  public:
    void Call(std::string_view, const HostArguments&) override {}
    bool CallBool(std::string_view, const HostArguments&) override { return false; }
    std::string CallString(std::string_view, const HostArguments&) override { return {}; }
    void Vibrate(std::int32_t) override {}
};

}  // namespace engine
