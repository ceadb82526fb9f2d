/*
 * Turns the game's ad, login and share calls into objects on a canvas of its own and sends the
 * player's choice back as host messages. Call opens an overlay and wires its buttons; a click
 * posts the answer and closes that overlay by id. Advance completes overlays whose time has come,
 * refreshes the countdowns, moves the shake and lastly advances the automatic host, which also
 * takes calls that have no overlay. The overlay list is the shared state: opening or closing
 * changes it, so ids rather than references are kept beyond a call.
 */
#include "host/desktop_host.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace host {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// As the length of an overlay, this gives an infinite due time, since adding the game time leaves
// infinity unchanged. Advance then never finds it due, and only an answer or a close call ends it.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The style guide's colours.
constexpr Color kShade{0.12f, 0.07f, 0.04f, 0.6f};
constexpr Color kVideoGround{0.12f, 0.07f, 0.04f, 0.94f};
constexpr Color kBrown{0.42f, 0.23f, 0.12f, 1};
constexpr Color kMutedBrown{0.6f, 0.45f, 0.33f, 1};
constexpr Color kCream{1, 0.96f, 0.88f, 1};
constexpr Color kGold{1, 0.78f, 0.24f, 1};
constexpr Color kSecondaryLabel{0.6f, 0.36f, 0.18f, 1};

// What the overlays say: the host's own words, not the game's string table.
constexpr const char* kVideoTitle = "视频广告";
// Starts with a space because UpdateCountdown puts the number directly in front of it.
constexpr const char* kVideoCountdown = " 秒后可领取奖励";
constexpr const char* kGiveUp = "放弃奖励";
constexpr const char* kFullScreenTitle = "全屏广告";
constexpr const char* kFullScreenCountdown = " 秒后关闭";
constexpr const char* kSkip = "跳过";
constexpr const char* kFeedTag = "广告";
constexpr const char* kFeedHeadline = "精选推荐：今日好物限时特惠";
constexpr const char* kFeedDetail = "点击了解更多";
constexpr const char* kInterstitialTitle = "插屏广告";
constexpr const char* kInterstitialBody = "限时活动火热进行中";
constexpr const char* kLoginTitle = "微信授权";
constexpr const char* kLoginBody = "该应用申请获得以下权限：\n获得你的公开信息（昵称、头像等）";
constexpr const char* kRefuse = "拒绝";
constexpr const char* kAllow = "允许";
constexpr const char* kShareBody = "已分享给微信好友";
constexpr const char* kOk = "确定";

// The position is local to the parent, so parts laid out inside a panel move with it.
GameObject& Place(engine::World& world, GameObject& parent, std::string name, Vector2 position,
                  Vector2 size) {
    GameObject& object = world.CreateObject(std::move(name), &parent);
    object.Transform().localPosition = {position.x, position.y, 0};
    object.Transform().size = size;
    return object;
}

// Raycasting is off unless asked for, so decorative pictures do not catch taps. Backgrounds and
// buttons pass true.
engine::Image& Picture(GameObject& object, std::string sprite, Color color = {},
                       bool raycast = false) {
    auto& image = object.AddComponent<engine::Image>();
    image.SetSprite({std::move(sprite)});
    image.SetColor(color);
    image.SetRaycastTarget(raycast);
    return image;
}

engine::Text& Label(engine::World& world, GameObject& parent, std::string name, Vector2 position,
                    Vector2 size, std::string value, std::int32_t fontSize, Color color,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter) {
    auto& label =
        Place(world, parent, std::move(name), position, size).AddComponent<engine::Text>();
    label.SetValue(std::move(value));
    label.SetFontSize(fontSize);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetWrap(true);
    return label;
}

// The button's own picture is its raycast target, since a click has to land on something that
// catches it. The caption is inset from the edges: a 240 by 88 button gets a label of 220 by 72,
// raised by 4. An empty caption, as on the close button, makes no label at all.
GameObject& MakeButton(engine::World& world, GameObject& parent, std::string name, Vector2 position,
                       Vector2 size, std::string sprite, std::string caption, Color captionColor,
                       std::int32_t fontSize = 34) {
    GameObject& object = Place(world, parent, std::move(name), position, size);
    engine::Image& image = Picture(object, std::move(sprite), {}, true);
    object.AddComponent<engine::Button>().SetTarget(engine::Ref<engine::Image>(image));
    if (!caption.empty()) {
        Label(world, object, "label", {0, 4}, {size.x - 20, size.y - 16}, std::move(caption),
              fontSize, captionColor);
    }
    return object;
}

GameObject& PrimaryButton(engine::World& world, GameObject& parent, std::string name,
                          Vector2 position, std::string caption) {
    return MakeButton(world, parent, std::move(name), position, {240, 88},
                      "sprites/ui/button_primary_normal.svg", std::move(caption), kBrown);
}

GameObject& SecondaryButton(engine::World& world, GameObject& parent, std::string name,
                            Vector2 position, std::string caption, Vector2 size = {240, 88},
                            std::int32_t fontSize = 34) {
    return MakeButton(world, parent, std::move(name), position, size,
                      "sprites/ui/button_secondary_normal.svg", std::move(caption), kSecondaryLabel,
                      fontSize);
}

}  // namespace

// The settings parameter has been moved from by the time the automatic host is built, so the
// lambda reads the member instead. That works because _settings is declared before _automatic;
// swapping the two declarations would read an unconstructed member.
DesktopHost::DesktopHost(engine::World& world, DesktopHostSettings settings)
    : _world(world),
      _settings(std::move(settings)),
      _automatic(world,
                 [&] {
                     // The overlays decide when an ad ends and how; the automatic host only
                     // answers a completed video at once (and reports it).
                     AutomaticHostSettings automatic = _settings.automatic;
                     automatic.adSeconds = 0;
                     automatic.failShare = 0;
                     return automatic;
                 }()),
      _self(std::make_shared<DesktopHost*>(this)) {}

// Puts shaken canvases back first, because they belong to the game and outlive this host, and
// nothing else would undo the offset. The overlays hang under the root and need no closing one by
// one. Button listeners hold only a weak handle, which expires with _self.
DesktopHost::~DesktopHost() {
    for (Shaken& shaken : _shaken) {
        if (shaken.object) {
            shaken.object->Transform().localPosition = shaken.position;
        }
    }
    if (_root) {
        _world.Destroy(*_root);
    }
}

// Created on first use, so a run without overlays adds nothing to the world. The reference is
// tested on each call, so a root destroyed elsewhere is replaced by a new one.
engine::GameObject& DesktopHost::OverlayRoot() {
    if (!_root) {
        GameObject& root = _world.CreateObject(kOverlayName);
        root.Transform().size = engine::Canvas::kScreenSize;
        root.AddComponent<engine::Canvas>().SetSortOrder(_settings.sortOrder);
        _world.DontDestroyOnLoad(root);
        _root = root;
    }
    return *_root;
}

// The due time is absolute: a 15 second video opened at game time 10 is due at 25. The returned
// reference points into the vector and holds only until the next Open or Close, so callers finish
// setting up the overlay before either can happen. The countdown starts null and is filled in by
// the kinds that have one.
DesktopHost::Overlay& DesktopHost::Open(Kind kind, const char* name, double seconds,
                                        engine::HostArguments arguments) {
    GameObject& object = Place(_world, OverlayRoot(), name, {0, 0}, engine::Canvas::kScreenSize);
    _overlays.push_back({_nextId++, kind, object, _world.GetTime().GameTime() + seconds, nullptr,
                         std::move(arguments)});
    return _overlays.back();
}

// The listener captures the overlay's id, not the overlay, because the vector may move or erase
// its elements before the click comes.
void DesktopHost::AddAnswer(Overlay& overlay, engine::GameObject& button, std::string object,
                            std::string method, std::optional<std::string> text) {
    button.GetComponent<engine::Button>()->onClick.AddListener(
        [self = std::weak_ptr<DesktopHost*>(_self), id = overlay.id, object = std::move(object),
         method = std::move(method), text = std::move(text)] {
            if (const auto alive = self.lock()) {
                // The first star reaches the pointer kept in _self, the second the host it points
                // to.
                DesktopHost& host = **alive;
                host._world.PostHostMessage({object, method, text});
                host.Close(id);
            }
        });
}

// An id that is no longer listed is ignored, so closing the same overlay twice does no harm.
void DesktopHost::Close(int id) {
    const auto found = std::find_if(_overlays.begin(), _overlays.end(),
                                    [id](const Overlay& overlay) { return overlay.id == id; });
    if (found == _overlays.end()) {
        return;
    }
    // The object may already be gone when something else destroyed it; then only the entry is
    // dropped.
    if (found->object) {
        _world.Destroy(*found->object);
    }
    _overlays.erase(found);
}

void DesktopHost::Call(std::string_view method, const engine::HostArguments& arguments) {
    const std::string& sdk = _settings.automatic.sdkObject;
    const double now = _world.GetTime().GameTime();
    if (method == "playVideoAd") {
        // The arguments are stored with the overlay because Complete needs the original request
        // when the time is up.
        Overlay& overlay = Open(Kind::Video, "video", _settings.videoSeconds, arguments);
        GameObject& screen = *overlay.object;
        Picture(screen, "", kVideoGround, true);
        Label(_world, screen, "title", {0, 440}, {600, 64}, kVideoTitle, 44, kCream);
        Picture(Place(_world, screen, "picture", {0, 100}, {360, 360}),
                "sprites/red_pocket_open.svg");
        overlay.countdown = Label(_world, screen, "countdown", {0, -180}, {600, 56}, "", 34, kGold);
        AddAnswer(overlay, SecondaryButton(_world, screen, "giveUp", {0, -420}, kGiveUp), sdk,
                  "PlayVideoCallBack", "Fail");
        // Writes the first number at once; without this the label would stay blank until the next
        // Advance.
        UpdateCountdown(overlay, now);
    } else if (method == "playFullScreen") {
        Overlay& overlay = Open(Kind::FullScreen, "fullScreen", _settings.fullScreenSeconds, {});
        GameObject& screen = *overlay.object;
        Picture(screen, "", kVideoGround, true);
        Label(_world, screen, "title", {0, 440}, {600, 64}, kFullScreenTitle, 44, kCream);
        Picture(Place(_world, screen, "picture", {0, 60}, {360, 360}), "sprites/gold_pile.svg");
        overlay.countdown =
            Label(_world, screen, "countdown", {-220, 556}, {200, 48}, "", 28, kCream);
        AddAnswer(overlay,
                  SecondaryButton(_world, screen, "skip", {248, 556}, kSkip, {160, 72}, 30), sdk,
                  "PlayFullScreenCallBack", "true");
        UpdateCountdown(overlay, now);
    } else if (method == "showFeedAd") {
        // At most one strip is shown: a repeated request leaves the present one alone. The other
        // kinds have no such check and open a new overlay per call.
        const bool shown = std::any_of(_overlays.begin(), _overlays.end(),
                                       [](const Overlay& o) { return o.kind == Kind::Feed; });
        if (shown) {
            return;
        }
        Overlay& overlay = Open(Kind::Feed, "feed", kNever, {});
        GameObject& strip = *overlay.object;
        // Open made the object as large as the screen. Shrinking it to the strip before the
        // picture is added keeps the rest of the screen free for the game's taps.
        strip.Transform().localPosition = {0, -556, 0};
        strip.Transform().size = {720, 168};
        Picture(strip, "sprites/ui/panel.svg", {}, true);
        Picture(Place(_world, strip, "picture", {-280, 0}, {104, 104}), "sprites/gold_pile.svg");
        Label(_world, strip, "tag", {300, 56}, {72, 32}, kFeedTag, 20, kMutedBrown);
        Label(_world, strip, "headline", {40, 18}, {480, 44}, kFeedHeadline, 28, kBrown,
              engine::TextAnchor::MiddleLeft);
        Label(_world, strip, "detail", {40, -26}, {480, 36}, kFeedDetail, 24, kMutedBrown,
              engine::TextAnchor::MiddleLeft);
    } else if (method == "closeFeedAd") {
        // Ids are collected first because Close erases from the list, which would invalidate the
        // loop's iterator.
        std::vector<int> feeds;
        for (const Overlay& overlay : _overlays) {
            if (overlay.kind == Kind::Feed) {
                feeds.push_back(overlay.id);
            }
        }
        for (int id : feeds) {
            Close(id);
        }
    } else if (method == "showInteractionAd") {
        Overlay& overlay = Open(Kind::Interstitial, "interstitial", kNever, {});
        GameObject& screen = *overlay.object;
        Picture(screen, "", kShade, true);
        GameObject& panel = Place(_world, screen, "panel", {0, 0}, {560, 640});
        Picture(panel, "sprites/ui/panel.svg", {}, true);
        Label(_world, panel, "title", {0, 240}, {480, 60}, kInterstitialTitle, 40, kBrown);
        Picture(Place(_world, panel, "picture", {0, 10}, {320, 320}), "sprites/gold_pile.svg");
        Label(_world, panel, "body", {0, -220}, {480, 48}, kInterstitialBody, 28, kMutedBrown);
        // The message carries no text at all, which differs from the present but empty text of a
        // refused login. The button straddles the panel's corner: the panel is 560 by 640, so that
        // corner lies at 280, 320 and the button's centre 18 units inside it.
        AddAnswer(overlay,
                  MakeButton(_world, panel, "close", {262, 302}, {72, 72},
                             "sprites/ui/button_close.svg", "", kCream),
                  sdk, "PlayInteractionCallBack", std::nullopt);
    } else if (method == "wLogin") {
        Overlay& overlay = Open(Kind::Login, "login", kNever, {});
        GameObject& screen = *overlay.object;
        Picture(screen, "", kShade, true);
        GameObject& frame = Place(_world, screen, "frame", {0, 0}, {640, 720});
        Picture(frame, "sprites/ui/dialog_frame.svg", {}, true);
        Label(_world, frame, "title", {0, 312}, {400, 64}, kLoginTitle, 40, kCream);
        Label(_world, frame, "body", {0, 60}, {520, 240}, kLoginBody, 28, kBrown);
        const std::string& page = _settings.automatic.loginObject;
        AddAnswer(overlay, SecondaryButton(_world, frame, "refuse", {-140, -240}, kRefuse), page,
                  "WLoginCallBack", std::string());
        AddAnswer(overlay, PrimaryButton(_world, frame, "allow", {140, -240}, kAllow), page,
                  "WLoginCallBack", _settings.automatic.loginCode);
    } else if (method == "share") {
        _automatic.Call(method, arguments);
        Overlay& overlay = Open(Kind::Share, "share", kNever, {});
        GameObject& screen = *overlay.object;
        Picture(screen, "", kShade, true);
        GameObject& panel = Place(_world, screen, "panel", {0, 0}, {560, 400});
        Picture(panel, "sprites/ui/panel.svg", {}, true);
        Label(_world, panel, "message", {0, 70}, {480, 120}, kShareBody, 34, kBrown);
        // OK only closes the panel: the game hears nothing back from a share.
        GameObject& ok = PrimaryButton(_world, panel, "ok", {0, -100}, kOk);
        // AddAnswer would also post a message, so this listener is written out, with the same weak
        // handle and id.
        ok.GetComponent<engine::Button>()->onClick.AddListener(
            [self = std::weak_ptr<DesktopHost*>(_self), id = overlay.id] {
                if (const auto alive = self.lock()) {
                    (*alive)->Close(id);
                }
            });
    } else {
        // Methods without an overlay end up here, so a new one needs a branch above only if the
        // player should see it.
        _automatic.Call(method, arguments);
    }
}

bool DesktopHost::CallBool(std::string_view method, const engine::HostArguments& arguments) {
    return _automatic.CallBool(method, arguments);
}

std::string DesktopHost::CallString(std::string_view method,
                                    const engine::HostArguments& arguments) {
    return _automatic.CallString(method, arguments);
}

// Sends the result of an overlay that ran its full time, but leaves it open: Advance is still
// walking the list and closes it afterwards. The kinds opened with an infinite time never get
// here.
void DesktopHost::Complete(const Overlay& overlay) {
    if (overlay.kind == Kind::Video) {
        // The automatic host answers "Success" and reports the completion (or "Fail" for ad
        // data it cannot read) when it is advanced below.
        _automatic.Call("playVideoAd", overlay.arguments);
    } else if (overlay.kind == Kind::FullScreen) {
        _world.PostHostMessage({_settings.automatic.sdkObject, "PlayFullScreenCallBack", "false"});
    }
}

void DesktopHost::UpdateCountdown(Overlay& overlay, double gameTime) {
    if (!overlay.countdown) {
        return;
    }
    // Rounded up, so 14.2 seconds left reads 15 and 0.3 reads 1; zero appears only once the time
    // is up. The clamp keeps a late update from showing a negative number.
    const auto left = static_cast<long long>(std::ceil(std::max(0.0, overlay.due - gameTime)));
    const char* suffix = overlay.kind == Kind::Video ? kVideoCountdown : kFullScreenCountdown;
    overlay.countdown->SetValue(std::to_string(left) + suffix);
}

// The automatic host is advanced last so that a video handed to it by Complete, with its delay of
// zero, need not wait for another frame.
void DesktopHost::Advance(double gameTime) {
    std::vector<int> finished;
    for (Overlay& overlay : _overlays) {
        // The reference is empty once the object has been destroyed elsewhere. Such an overlay is
        // dropped with a warning and posts no answer.
        if (!overlay.object) {
            _world.GetLog().Warning("desktop host: an overlay was removed by someone else");
            finished.push_back(overlay.id);
        } else if (overlay.due <= gameTime) {
            Complete(overlay);
            finished.push_back(overlay.id);
        } else {
            UpdateCountdown(overlay, gameTime);
        }
    }
    // Closed only after the loop, since erasing inside it would invalidate the iteration.
    for (int id : finished) {
        Close(id);
    }
    UpdateShake(gameTime);
    _automatic.Advance(gameTime);
}

void DesktopHost::Vibrate(std::int32_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    const double now = _world.GetTime().GameTime();
    // Brief requests are stretched so that they can be seen, long ones cut: with the default
    // limit, 20 ms becomes 0.05 s, 200 ms stays 0.2 s and 1000 ms becomes 0.4 s. std::clamp needs
    // its bounds in order, so longestShake must be at least 0.05.
    const double length = std::clamp(milliseconds / 1000.0, 0.05, _settings.longestShake);
    // Rest positions are recorded only when no shake is running. Recording them mid-shake would
    // take a displaced position for the resting one and leave the canvas there.
    if (_shaken.empty()) {
        // Every root that draws (a root with a Canvas) moves together, the overlay included.
        for (engine::Canvas* canvas : _world.FindObjectsOfType<engine::Canvas>()) {
            GameObject& object = canvas->Owner();
            if (object.Parent() == nullptr) {
                _shaken.push_back({object, object.Transform().localPosition});
            }
        }
        _shakeStart = now;
    }
    // Overlapping vibrations can lengthen a shake but not shorten it: with an end at 10.4, a
    // request at 10.1 for 0.1 s leaves 10.4 in place.
    _shakeEnd = std::max(_shakeEnd, now + length);
}

void DesktopHost::UpdateShake(double gameTime) {
    if (_shaken.empty()) {
        return;
    }
    const bool over = gameTime >= _shakeEnd;
    // Measured from the first vibration, even if later ones moved the end. For a shake from 10 to
    // 10.4, the fade at 10.1 is 0.75, so a distance of 14 allows at most 10.5 units sideways and
    // 5.25 up or down.
    const double t = gameTime - _shakeStart;
    // A quick jitter that dies away, so the picture comes to rest where it was.
    const double fade = over ? 0 : (_shakeEnd - gameTime) / (_shakeEnd - _shakeStart);
    const auto dx = static_cast<float>(_settings.shakeDistance * fade * std::sin(t * 90));
    const auto dy = static_cast<float>(_settings.shakeDistance * 0.5 * fade * std::cos(t * 70));
    // The offset is added to the recorded position, not the current one, so the offsets of
    // successive frames do not pile up.
    for (Shaken& shaken : _shaken) {
        if (shaken.object) {
            shaken.object->Transform().localPosition = shaken.position + engine::Vector3{dx, dy, 0};
        }
    }
    if (over) {
        for (Shaken& shaken : _shaken) {
            if (shaken.object) {
                shaken.object->Transform().localPosition = shaken.position;
            }
        }
        // An empty list is what marks the shake as ended, and it lets the next Vibrate record
        // positions and a start time afresh.
        _shaken.clear();
    }
}

}  // namespace host
