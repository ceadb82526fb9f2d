/*
 * Plays the platform side for the game, answering its host calls with results taken from the
 * settings. Call turns ad and login requests into pending messages stamped with a due game time,
 * and Advance later posts the due ones to the world, so nothing arrives unless Advance keeps being
 * called. CallBool and CallString answer at once, and calls with no scripted reply go to the event
 * log. Failures are drawn from one seeded generator, so the order of calls decides which of them
 * fail.
 */
#include "host/automatic_host.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/regular_file.h"
#include "engine/text/percent_encoding.h"

namespace host {

namespace {

constexpr double kReportTimeoutSeconds = 10;

nlohmann::ordered_json ArgumentsJson(const engine::HostArguments& arguments) {
    auto list = nlohmann::ordered_json::array();
    for (const engine::HostArgument& argument : arguments) {
        // Pushes whichever alternative the variant holds with its own type, so a number stays a
        // number in the JSON instead of becoming text.
        std::visit([&](const auto& value) { list.push_back(value); }, argument);
    }
    return list;
}

}  // namespace

AutomaticHost::AutomaticHost(engine::World& world, AutomaticHostSettings settings)
    : _world(world),
      _settings(std::move(settings)),
      _random(_settings.seed),
      _http(std::make_unique<engine::HttpClient>(world.GetLog())) {}

// Defaulted here, where HttpClient is a complete type, as deleting it through _http requires.
AutomaticHost::~AutomaticHost() = default;

void AutomaticHost::Schedule(double delay, std::string object, std::string method,
                             std::optional<std::string> text, std::string completionQuery) {
    // Stores an absolute time: a delay of 3 at game time 12 is due at 15. Even a delay of 0 waits
    // for Advance, so a reply is not posted from inside the game's own call.
    _pending.push_back({_world.GetTime().GameTime() + delay,
                        {std::move(object), std::move(method), std::move(text)},
                        std::move(completionQuery)});
}

bool AutomaticHost::DrawFailure() {
    // The draw lies in [0, 1), so a share of 0 fails none, 1 fails all and 0.25 about one in four.
    return std::uniform_real_distribution<double>(0, 1)(_random) < _settings.failShare;
}

void AutomaticHost::Call(std::string_view method, const engine::HostArguments& arguments) {
    const std::string text = !arguments.empty() && std::holds_alternative<std::string>(arguments[0])
                                 ? std::get<std::string>(arguments[0])
                                 : std::string();
    if (method == "playVideoAd") {
        const auto ad = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        // Unparsable text gives a discarded value, which is no object. That test must stay first,
        // because value() throws on anything but an object; a missing key yields null and so fails
        // is_string.
        const bool readable = ad.is_object() && ad.value("adId", nlohmann::json()).is_string() &&
                              ad.value("playerId", nlohmann::json()).is_string();
        if (!readable) {
            _world.GetLog().Warning("automatic host: a video ad request without readable ad data");
        }
        // DrawFailure stands first so that unreadable requests use up a draw too; swapping the
        // operands would shift every later draw of the same seed.
        if (DrawFailure() || !readable) {
            Schedule(_settings.adSeconds, _settings.sdkObject, "PlayVideoCallBack", "Fail");
            return;
        }
        // Encoding keeps a "&" or "=" inside an id from splitting the query.
        std::string query = "trans_id=" + engine::PercentEncode(ad["adId"].get<std::string>()) +
                            "&extra=" + engine::PercentEncode(ad["playerId"].get<std::string>());
        Schedule(_settings.adSeconds, _settings.sdkObject, "PlayVideoCallBack", "Success",
                 std::move(query));
    } else if (method == "playFullScreen") {
        Schedule(_settings.adSeconds, _settings.sdkObject, "PlayFullScreenCallBack",
                 DrawFailure() ? "Fail" : "false");
    } else if (method == "showInteractionAd") {
        Schedule(_settings.adSeconds, _settings.sdkObject, "PlayInteractionCallBack", std::nullopt);
    } else if (method == "wLogin") {
        Schedule(0, _settings.loginObject, "WLoginCallBack", _settings.loginCode);
    } else if (method != "showFeedAd" && method != "closeFeedAd") {
        LogEvent(method, arguments);
    }
}

bool AutomaticHost::CallBool(std::string_view method, const engine::HostArguments& arguments) {
    (void)arguments;
    return method == "isWAppInstalled";
}

std::string AutomaticHost::CallString(std::string_view method,
                                      const engine::HostArguments& arguments) {
    (void)arguments;
    return method == "getInstallData" ? _settings.installData : std::string();
}

void AutomaticHost::Advance(double gameTime) {
    // Due messages are taken out before any is posted, so a Schedule during posting could not
    // invalidate the iterator. They leave in the order they were scheduled, not by due time.
    std::vector<Pending> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->due <= gameTime) {
            due.push_back(std::move(*it));
            it = _pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& pending : due) {
        // Only a successful video carries a query. Its report is started before the game hears
        // "Success", but its completion is not awaited.
        if (!pending.completionQuery.empty() && !_settings.adCompletionUrl.empty()) {
            // "/done" becomes "/done?trans_id=...", while "/done?k=1" continues with "&".
            const char joiner =
                _settings.adCompletionUrl.find('?') == std::string::npos ? '?' : '&';
            _reports.push_back(
                _http->Get(_settings.adCompletionUrl + joiner + pending.completionQuery, {},
                           kReportTimeoutSeconds));
        }
        _world.PostHostMessage(std::move(pending.message));
    }
    _http->Advance();
    // Reports are held until they finish and then dropped without a look at their result.
    std::erase_if(_reports, [](const auto& report) { return report->IsFinished(); });
}

void AutomaticHost::LogEvent(std::string_view method, const engine::HostArguments& arguments) {
    if (_settings.eventLog.empty()) {
        return;
    }
    nlohmann::ordered_json line;
    line["gameTime"] = _world.GetTime().GameTime();
    line["method"] = std::string(method);
    line["arguments"] = ArgumentsJson(arguments);
    // Opened for each line, non-blocking and owner-only: a FIFO in its place is refused rather
    // than waited for.
    if (_settings.eventLog.has_parent_path()) {
        engine::CreatePrivateFolder(_settings.eventLog.parent_path());
    }
    engine::FileContents verdict;
    engine::RegularFile out = engine::RegularFile::OpenForAppend(_settings.eventLog, verdict);
    std::string reason = verdict.reason;
    // An indent of -1 keeps each event on one line, and the replace handler substitutes invalid
    // UTF-8 where dump would otherwise throw.
    if (out.IsOpen() &&
        out.Write(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n',
                  reason)) {
        return;
    }
    // Warns once per host; later events still try to write, but fail silently.
    if (!_eventLogWarned) {
        _eventLogWarned = true;
        _world.GetLog().Warning("automatic host: cannot write the event log " +
                                _settings.eventLog.string() + " (" + reason + ")");
    }
}

}  // namespace host
