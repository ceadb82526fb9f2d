/*
 * Turns clip JSON into checked AnimationClipData. ParseAnimationClip parses the text and
 * ClipReader walks the result from the top down; each reader returns false at the first fault,
 * after Fail has stored the place and the reason, and its callers pass that false straight up. The
 * place grows with depth, as in "tracks[0].keys[2].time". AnimationClipAsset::Load feeds files
 * through this by way of the asset folder's cache and puts the asset path in front of any fault.
 */
#include "engine/animation/animation_clip_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/assets/asset_folder.h"
#include "engine/json/json_kind.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

struct PropertyName {
    std::string_view name;
    AnimatedProperty property;
};

// Names are matched exactly, case included. A new property needs an entry here, its name in
// ReadTrack's error text, a case in ReadValue and one in Animation::Apply.
constexpr PropertyName kProperties[] = {
    {"position", AnimatedProperty::Position}, {"scale", AnimatedProperty::Scale},
    {"rotation", AnimatedProperty::Rotation}, {"alpha", AnimatedProperty::Alpha},
    {"active", AnimatedProperty::Active},
};

// Walks one parsed file; the first fault found ends the walk with `error` set.
class ClipReader {
  public:
    // Keeps a reference, so the string must outlive the reader.
    explicit ClipReader(std::string& error) : _error(error) {}

    // Reads tracks and events before the length, because the default length comes from their
    // times. On failure `clip` may be left half filled; ParseAnimationClip passes a local for that
    // reason.
    bool Read(const Json& json, std::string_view defaultName, AnimationClipData& clip) {
        if (!json.is_object()) {
            return Expected("the file", "an object", json);
        }
        clip.name = std::string(defaultName);
        if (const Json* name = Find(json, "name")) {
            if (!name->is_string() || name->get_ref<const std::string&>().empty()) {
                return Expected("name", "a non-empty string", *name);
            }
            clip.name = name->get<std::string>();
        }
        // Zero is a true lower bound, since ReadTime refuses negative times. A file without tracks
        // or events therefore gets length 0 unless it states one.
        float latest = 0;
        if (const Json* tracks = Find(json, "tracks")) {
            if (!tracks->is_array()) {
                return Expected("tracks", "an array", *tracks);
            }
            for (std::size_t i = 0; i < tracks->size(); ++i) {
                AnimationTrack track;
                if (!ReadTrack((*tracks)[i], "tracks[" + std::to_string(i) + "]", track)) {
                    return false;
                }
                // ReadTrack has refused empty key lists and sorted the rest, so the last key
                // exists and is the latest.
                latest = std::max(latest, track.keys.back().time);
                clip.tracks.push_back(std::move(track));
            }
        }
        if (const Json* events = Find(json, "events")) {
            if (!events->is_array()) {
                return Expected("events", "an array", *events);
            }
            for (std::size_t i = 0; i < events->size(); ++i) {
                AnimationEvent event;
                if (!ReadEvent((*events)[i], "events[" + std::to_string(i) + "]", event)) {
                    return false;
                }
                latest = std::max(latest, event.time);
                clip.events.push_back(std::move(event));
            }
        }
        // With a last key at 0.5 and an event at 0.8 the default is 0.8, so no event can lie
        // beyond it.
        clip.length = latest;
        if (const Json* length = Find(json, "length")) {
            // A stated length wins even when keys lie past it: with length 0.3 and keys at 0 and
            // 0.5, playback blends three fifths of the way and ends there. Only events beyond the
            // length are refused.
            if (!ReadTime(*length, "length", clip.length)) {
                return false;
            }
            // Done before the sort below, so that the index in the message is the event's place in
            // the file.
            for (std::size_t i = 0; i < clip.events.size(); ++i) {
                if (clip.events[i].time > clip.length) {
                    return Fail("events[" + std::to_string(i) + "].time",
                                "beyond the clip's length");
                }
            }
        }
        // Animation::Update stops at the first event still in the future, so one out of order
        // would hold back those behind it.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

  private:
    // An explicit null counts as absent, so "length": null gives the default and "time": null is
    // reported as missing. The pointer leads into `object` and lasts only as long as it does.
    static const Json* Find(const Json& object, std::string_view key) {
        const auto found = object.find(key);
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    bool Fail(const std::string& where, std::string_view what) {
        _error = where;
        _error += ": ";
        _error += what;
        return false;
    }

    bool Expected(const std::string& where, std::string_view expected, const Json& found) {
        return Fail(where, "expected " + std::string(expected) + ", found " +
                               std::string(JsonKindName(found)));
    }

    bool ReadNumber(const Json& json, const std::string& where, float& out) {
        if (!json.is_number()) {
            return Expected(where, "a number", json);
        }
        const double value = json.get<double>();
        // The limit is tested on the double, before the cast: 1e39 fits a double but not a float,
        // whose largest value is about 3.4e38. Written as a negated <=, the test would also refuse
        // NaN.
        if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
            return Fail(where, "a number beyond the range of a float");
        }
        out = static_cast<float>(value);
        return true;
    }

    bool ReadTime(const Json& json, const std::string& where, float& out) {
        float value = 0;
        if (!ReadNumber(json, where, value)) {
            return false;
        }
        if (value < 0) {
            return Fail(where, "a negative time");
        }
        out = value;
        return true;
    }

    bool ReadTrack(const Json& json, const std::string& where, AnimationTrack& track) {
        if (!json.is_object()) {
            return Expected(where, "an object", json);
        }
        // Without a path the string stays empty, which means the animated object itself.
        if (const Json* path = Find(json, "path")) {
            if (!path->is_string()) {
                return Expected(where + ".path", "a string", *path);
            }
            track.path = path->get<std::string>();
        }
        const Json* property = Find(json, "property");
        if (!property) {
            return Fail(where + ".property", "missing");
        }
        // A property that is not a string matches no entry and so gets the same error as an
        // unknown name.
        const auto known = std::find_if(
            std::begin(kProperties), std::end(kProperties), [&](const PropertyName& entry) {
                return property->is_string() &&
                       property->get_ref<const std::string&>() == entry.name;
            });
        if (known == std::end(kProperties)) {
            return Fail(where + ".property",
                        "expected one of position, scale, rotation, alpha, active");
        }
        track.property = known->property;
        // Keys come after the property, because it decides what form their values must take.
        const Json* keys = Find(json, "keys");
        if (!keys || !keys->is_array() || keys->empty()) {
            return Fail(where + ".keys", "expected an array of at least one key");
        }
        for (std::size_t i = 0; i < keys->size(); ++i) {
            AnimationKey key;
            if (!ReadKey((*keys)[i], where + ".keys[" + std::to_string(i) + "]", track.property,
                         key)) {
                return false;
            }
            track.keys.push_back(key);
        }
        // SampleTrack searches the keys by halving and needs them in order. Two keys at the same
        // time make a jump: at that moment the later one in the file is in force, which the stable
        // sort preserves.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
        return true;
    }

    bool ReadKey(const Json& json, const std::string& where, AnimatedProperty property,
                 AnimationKey& key) {
        if (!json.is_object()) {
            return Expected(where, "an object", json);
        }
        const Json* time = Find(json, "time");
        if (!time) {
            return Fail(where + ".time", "missing");
        }
        if (!ReadTime(*time, where + ".time", key.time)) {
            return false;
        }
        const Json* value = Find(json, "value");
        if (!value) {
            return Fail(where + ".value", "missing");
        }
        return ReadValue(*value, where + ".value", property, key.value);
    }

    // Scalar properties fill x alone and leave y and z as they were.
    bool ReadValue(const Json& json, const std::string& where, AnimatedProperty property,
                   Vector3& out) {
        switch (property) {
            case AnimatedProperty::Position:
            case AnimatedProperty::Scale: {
                if (!json.is_array() || json.size() < 2 || json.size() > 3) {
                    return Expected(where, "an array of 2 or 3 numbers", json);
                }
                // Set first and overwritten only by a third number: [2, 2] as a scale becomes (2,
                // 2, 1), while [0, -40] as a position becomes (0, -40, 0).
                out.z = property == AnimatedProperty::Scale ? 1.0f : 0.0f;
                float* parts[] = {&out.x, &out.y, &out.z};
                for (std::size_t i = 0; i < json.size(); ++i) {
                    if (!ReadNumber(json[i], where + "[" + std::to_string(i) + "]", *parts[i])) {
                        return false;
                    }
                }
                return true;
            }
            case AnimatedProperty::Rotation:
                return ReadNumber(json, where, out.x);
            case AnimatedProperty::Alpha:
                if (!ReadNumber(json, where, out.x)) {
                    return false;
                }
                if (out.x < 0 || out.x > 1) {
                    return Fail(where, "an alpha outside 0 to 1");
                }
                return true;
            case AnimatedProperty::Active:
                if (!json.is_boolean()) {
                    return Expected(where, "a boolean", json);
                }
                // Animation::Apply turns this back into a flag by comparing x with 0.
                out.x = json.get<bool>() ? 1.0f : 0.0f;
                return true;
        }
        // Reached only by a value outside the enum, as every listed property returns above.
        return Fail(where, "an unknown property");
    }

    bool ReadEvent(const Json& json, const std::string& where, AnimationEvent& event) {
        if (!json.is_object()) {
            return Expected(where, "an object", json);
        }
        const Json* time = Find(json, "time");
        if (!time) {
            return Fail(where + ".time", "missing");
        }
        if (!ReadTime(*time, where + ".time", event.time)) {
            return false;
        }
        const Json* method = Find(json, "method");
        // The null test must come first, since the others read through the pointer.
        if (!method || !method->is_string() || method->get_ref<const std::string&>().empty()) {
            return method ? Expected(where + ".method", "a non-empty string", *method)
                          : Fail(where + ".method", "missing");
        }
        event.method = method->get<std::string>();
        return true;
    }

    std::string& _error;
};

}  // namespace

bool ParseAnimationClip(std::string_view text, std::string_view defaultName, AnimationClipData& out,
                        std::string& error) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        error = "not valid JSON (at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const std::exception&) {
        // Faults the library does not class as syntax errors land here, such as 1e999, which is
        // too large for a double.
        error = "not valid JSON";
        return false;
    }
    AnimationClipData clip;
    std::string fault;
    bool ok = false;
    try {
        // If the reader throws, `ok` is still false and the general fault text replaces whatever
        // was stored.
        ok = ClipReader(fault).Read(json, defaultName, clip);
    } catch (const std::exception&) {
        fault = "could not be read";
    }
    if (!ok) {
        error = std::move(fault);
        return false;
    }
    // The only write to `out`, made once the whole file has passed.
    out = std::move(clip);
    return true;
}

bool AnimationClipAsset::Load(const AssetFolder& assets, std::string& error) {
    // Returns a null clip, so a loader step can set `error` and give up in one statement.
    const auto fail = [&](std::string_view why) -> std::shared_ptr<const AnimationClipData> {
        error = "animation clip '" + path + "': ";
        error += why;
        return nullptr;
    };
    // Parsed once per run; every copy of a scene object shares the clip.
    data = assets.Cached<AnimationClipData>(
        "animation:" + path, [&]() -> std::shared_ptr<const AnimationClipData> {
            std::string text;
            std::string why;
            if (!assets.Read(path, text, why)) {
                return fail(why);
            }
            // The default name drops the folders and the last extension: "animations/show.json"
            // gives "show".
            const std::filesystem::path file(path);
            auto clip = std::make_shared<AnimationClipData>();
            if (!ParseAnimationClip(text, file.stem().string(), *clip, why)) {
                return fail(why);
            }
            return clip;
        });
    return data != nullptr;
}

}  // namespace engine
