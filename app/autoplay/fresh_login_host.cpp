/*
 * Answers the login call itself by posting a made-up code to the world as a host message, and
 * passes other calls to the wrapped host.
 */
#include "app/autoplay/fresh_login_host.h"

#include "engine/core/world.h"

namespace app {

FreshLoginHost::FreshLoginHost(engine::World& world, std::unique_ptr<engine::HostBridge> inner,
                               std::string user, std::string nonce, std::string loginObject)
    : _world(world),
      _inner(std::move(inner)),
      _user(std::move(user)),
      _nonce(std::move(nonce)),
      _loginObject(std::move(loginObject)) {}

void FreshLoginHost::Call(std::string_view method, const engine::HostArguments& arguments) {
    if (method != "wLogin") {
        _inner->Call(method, arguments);
        return;
    }
    // Counted before use: user "u" with nonce "n" gets u:1-n, then u:2-n.
    ++_logins;
    _world.PostHostMessage(
        {_loginObject, "WLoginCallBack", _user + ":" + std::to_string(_logins) + "-" + _nonce});
}

}  // namespace app
