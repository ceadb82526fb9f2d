/*
 * Takes avatar requests off a queue one at a time and carries each through a cache lookup, a
 * download and a decode. GetIcon only queues; LateUpdate steps the current request and, once that
 * reports Remove, takes the next and calls Begin on it. Begin either answers from the cache or
 * leaves a transfer for Step to poll on later frames.
 */
#include "client/services/head_icon.h"

#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/log/log.h"
#include "engine/text/format.h"
#include "engine/ui/image_decode.h"

void HeadIcon::Request::Begin(Cache& cache, engine::HttpClient& http) {
    if (const auto found = cache.Find(_url)) {
        // Makes the next LateUpdate drop this request, since Step returns at once and Remove is
        // already true.
        _remove = true;
        Answer(*found);
        _handler = nullptr;
        return;
    }
    _request = http.Get(_url, {}, kDownloadSeconds, kMaxPictureBytes);
}

void HeadIcon::Request::Step(Cache& cache, engine::Log& log) {
    if (_remove || !_request || !_request->IsFinished()) {
        return;
    }
    std::optional<engine::Texture> picture;
    if (_request->State() == engine::HttpState::Done) {
        picture = engine::DecodeImage(_request->Bytes(), _error);
    } else {
        _error = _request->ErrorText();
        if (_error.empty()) {
            _error = std::string(engine::HttpStateName(_request->State()));
        }
    }
    // Ended either way: the transfer and the handler go before anyone is called back.
    _remove = true;
    _request.reset();
    Handler handler = std::move(_handler);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    _handler = nullptr;
    if (!picture) {
        log.Error(engine::Format("error:{0}", {_error}));
        return;
    }
    _sprite = engine::TextureSprite::Whole(
        std::make_shared<const engine::Texture>(std::move(*picture)), engine::Vector2{0, 0});
    // The request holds its own sprite, so the answer below does not depend on what the cache
    // keeps.
    cache.Insert(_url, *_sprite);
    if (handler) {
        // A handler may call GetIcon from here: that only adds to the queue and leaves the current
        // request alone.
        handler(_url, *_sprite);
    }
}

void HeadIcon::Request::Answer(const engine::TextureSprite& sprite) {
    if (_handler) {
        _handler(_url, sprite);
    }
}

void HeadIcon::Awake() {
    SingletonBehaviour<HeadIcon>::Awake();
    _requests = {};
    _current.reset();
    _cache.Clear();
}

void HeadIcon::GetIcon(std::string_view url, Handler handler) {
    // Tested before the suffix is added, because an empty address would otherwise be queued as
    // "96".
    if (url.empty()) {
        GetLog().Warning("avatar address is empty; nothing requested");
        return;
    }
    _requests.emplace(std::string(url) + std::string(kSizeSuffix), std::move(handler));
}

std::optional<HeadIcon::Request> HeadIcon::NextRequest() {
    if (_requests.empty()) {
        return std::nullopt;
    }
    Request next = std::move(_requests.front());
    _requests.pop();
    return next;
}

void HeadIcon::LateUpdate() {
    if (_current) {
        _current->Step(_cache, GetLog());
        if (!_current->Remove()) {
            return;
        }
    }
    // Runs in the same frame in which the previous request ended, so no frame is lost between
    // downloads.
    _current = NextRequest();
    if (_current) {
        _current->Begin(_cache, GetWorld().Http());
    }
}
