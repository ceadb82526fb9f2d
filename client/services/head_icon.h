// Avatar pictures by address. Each request asks for the address with the size suffix "96"
// appended, which is also its cache key. One download runs at a time, in the order asked, and at
// most one request is answered from the cache per frame. The cache is bounded in count and in
// texture bytes and lets the least recently used pictures go first; an address no longer cached
// is downloaded again when asked again. Answers come through the caller's handler in a later
// frame, never from inside GetIcon. A failed download (HTTP error, no answer, a body over the
// byte cap, which stops the transfer as it passes it, or a body that is not a PNG or JPEG picture
// within the decoder's pixel budget) logs one line, calls nothing and lets the next request
// start.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>

#include "client/app/singleton_behaviour.h"
#include "client/services/avatar_cache.h"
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
    using Cache = AvatarCache;

    static constexpr std::string_view kSizeSuffix = "96";
    /// The transport's limit on one download; the service itself never gives up on one.
    static constexpr double kDownloadSeconds = 60;
    /// An avatar is asked for at 96 pixels, a few kilobytes; even a 640-pixel photo is rarely a
    /// tenth of this. Far below the transport's general cap, so a hostile address cannot make
    /// every download of a ranking page cost megabytes.
    static constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
    /// The whole ranking of 50 entries, the player's own picture and a red-pocket list fit in the
    /// count; the bytes hold them at 96 pixels many times over, or two pictures at the decoder's
    /// pixel budget, and keep the cache's share of a phone's memory small.
    static constexpr AvatarCache::Limits kCacheLimits{.maxCount = 64, .maxBytes = 32 * 1024 * 1024};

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

    std::size_t CachedCount() const { return _cache.Count(); }
    std::size_t CachedBytes() const { return _cache.Bytes(); }
    /// Replaces kCacheLimits, evicting at once down to the new limits.
    void SetCacheLimits(AvatarCache::Limits limits) { _cache.SetLimits(limits); }

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    std::queue<Request> _requests;
    std::optional<Request> _current;
    Cache _cache{kCacheLimits};
};
