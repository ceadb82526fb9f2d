// A host in front of another that answers every WeChat authorisation ("wLogin") with a code of
// its own making, fresh each time: a WeChat code serves one login, so a game that has gone back
// to its start page and logs in again needs a new one. The part before ':' stays the same, so
// every login names the same WeChat user. Everything else goes to the host behind.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/host_bridge.h"

namespace engine {
class World;
}

namespace app {

class FreshLoginHost final : public engine::HostBridge {
  public:
    /// Codes are `user` + ":" + a count of the logins + "-" + `nonce`.
    FreshLoginHost(engine::World& world, std::unique_ptr<engine::HostBridge> inner,
                   std::string user, std::string nonce, std::string loginObject = "StartPage");

    void Call(std::string_view method, const engine::HostArguments& arguments) override;
    bool CallBool(std::string_view method, const engine::HostArguments& arguments) override {
        return _inner->CallBool(method, arguments);
    }
    std::string CallString(std::string_view method,
                           const engine::HostArguments& arguments) override {
        return _inner->CallString(method, arguments);
    }
    void Vibrate(std::int32_t milliseconds) override { _inner->Vibrate(milliseconds); }
    void Advance(double gameTime) override { _inner->Advance(gameTime); }

  private:
    engine::World& _world;
    std::unique_ptr<engine::HostBridge> _inner;
    std::string _user;
    std::string _nonce;
    std::string _loginObject;
    int _logins = 0;
};

}  // namespace app
