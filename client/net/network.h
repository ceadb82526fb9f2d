// The one gateway to the game server. Every call is Send: an API id, the JSON text of a request
// record (empty: no body), a success handler that receives the answer record's JSON text, and
// an optional failure handler. Calls are posted with the headers "Content-Type", "url" (the API
// id) and "token", their bodies enciphered with the cipher in force; each frame the calls in
// flight are advanced, timed out, and their answers opened. Failures are logged and queued for
// the screen in front, which takes them one per frame with ConsumeError.
//
// The session: Connect sends the device id under the bootstrap key and installs the token and
// session key of the answer; SetGameURL moves later calls from the login server to the game
// server. The token and the keys are never logged.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/singleton_behaviour.h"
#include "client/net/net_error.h"
#include "client/net/request.h"
#include "wire/cryption.h"
#include "wire/session_records.h"

class Network : public SingletonBehaviour<Network> {
  public:
    using ConnectReq = wire::Network::ConnectReq;
    using ConnectResp = wire::Network::ConnectResp;

    /// Address of the login server; a run's "login-url" setting replaces it.
    std::string Url;
    /// Time limit of one call, in whole seconds.
    std::int32_t Timeout = 10;
    /// Address of the ad-completion notice; a run's "ad-callback-url" setting replaces it.
    std::string CallBackUrl;

    std::shared_ptr<IRequest> Send(std::string_view id, std::string_view json,
                                   Request::CallbackHandler callbackHandler,
                                   Request::ErrorHandler errorHandler = nullptr);
    /// The oldest queued failure, removed from the queue; nothing when none waits.
    std::optional<NetError> ConsumeError();

    /// Tells the ad-completion address that an ad finished: a GET of CallBackUrl with a fresh
    /// transaction id and `extra` (percent-encoded, so it stays one parameter); `callBack` runs
    /// once the answer, or the failure, is in. Abandoned if the service goes first.
    void CreateAdCallBack(std::string_view extra, std::function<void()> callBack);

    bool Connected() const { return _connected; }
    void Connect();
    void SetGameURL(std::string_view url);

    /// The bootstrap key of this build; a run's "bootstrap-key" setting replaces it.
    static std::string_view DefaultBootstrapKey();

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnConnect(const std::string& json);
    engine::Sequence SendAdCallBack(std::string url, std::function<void()> callBack);
    void AddErrorMessage(const std::optional<NetError>& error);
    std::shared_ptr<engine::HttpRequest> CreatePostRequest(const std::string& url,
                                                           std::string_view id, std::string text);
    std::shared_ptr<engine::HttpRequest> CreatePostRequest(const std::string& url,
                                                           std::string_view id);

    std::string _loginUrl;
    std::string _gameUrl;
    std::vector<std::shared_ptr<Request>> _requests;
    std::vector<std::shared_ptr<Request>> _remove;
    std::string _token;
    bool _connected = false;
    std::deque<NetError> _errors;
    std::shared_ptr<ICryption> _cryption;
    std::string _bootstrapKey;
    std::string _deviceId;
};
