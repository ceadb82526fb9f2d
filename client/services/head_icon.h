// Avatar pictures by address. Each request asks for the address with the size suffix "96"
// appended, which is also its cache key. One download runs at a time, in the order asked;
// every picture made stays cached for the life of the service, and at most one request is
// answered from the cache per frame. Answers come through the caller's handler in a later frame,
// never from inside GetIcon. A failed download (HTTP error, no answer, or a body that is not a
// PNG or JPEG picture) logs one line, calls nothing and lets the next request start.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>

#include "client/app/singleton_behaviour.h"
#include "engine/http/http_request.h"
#include "engine/ui/texture.h"

namespace engine {
class HttpClient;
class Log;
}  // namespace engine

class HeadIcon : public SingletonBehaviour<HeadIcon> {
  public:
    /// Receives the requested address (with the suffix) and the picture.
    using Handler = std::function<void(const std::string& url, const engine::TextureSprite&)>;
    using Cache = std::map<std::string, engine::TextureSprite, std::less<>>;

    static constexpr std::string_view kSizeSuffix = "96";
    /// The transport's limit on one download; the service itself never gives up on one.
    static constexpr double kDownloadSeconds = 60;

    class Request {
      public:
        Request(std::string url, Handler handler)
            : _url(std::move(url)), _handler(std::move(handler)) {}

        /// Answers from the cache, or starts the download.
        void Begin(Cache& cache, engine::HttpClient& http);
        /// Once the download is done: caches and answers, or logs the failure.
        void Step(Cache& cache, engine::Log& log);
        bool Remove() const { return _remove; }
        const std::string& Url() const { return _url; }
        const std::string& Error() const { return _error; }

      private:
        void Answer(const engine::TextureSprite& sprite);

        std::string _url;
        Handler _handler;
        std::shared_ptr<engine::HttpRequest> _request;
        std::optional<engine::TextureSprite> _sprite;
        bool _remove = false;
        std::string _error;
    };

    /// Queues a request for `url` + "96". An empty address requests nothing (one log line).
    void GetIcon(std::string_view url, Handler handler);
    /// The oldest request not yet started, or nothing.
    std::optional<Request> NextRequest();

    std::size_t CachedCount() const { return _cache.size(); }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    std::queue<Request> _requests;
    std::optional<Request> _current;
    Cache _cache;
};
