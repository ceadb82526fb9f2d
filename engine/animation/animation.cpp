/*
 * Advances a clock clamped to the clip's length, writes the sampled tracks into their targets and
 * then runs the events that have come due. Play resets through Stop, which raises a counter;
 * Update compares it after each event to learn whether that event changed what is playing. Targets
 * and methods are looked up by name at each use, so the objects below may change while a clip
 * runs.
 */
#include "engine/animation/animation.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/method_calls.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Animation::Reflect(FieldVisitor& fields) {
    fields.Field("Clips", Clips);
    fields.Field("Loop", Loop);
    fields.Field("PlayOnStart", PlayOnStart);
}

void Animation::Start() {
    if (!PlayOnStart.empty()) {
        Play(PlayOnStart);
    }
}

std::string_view Animation::PlayingClip() const {
    return _clip ? std::string_view(_clip->name) : std::string_view();
}

// Entries whose data did not load are passed over, and the first of two clips with the same name
// wins.
void Animation::Play(std::string_view name) {
    const auto found = std::find_if(Clips.begin(), Clips.end(), [&](const AnimationClipAsset& c) {
        return c.data && c.data->name == name;
    });
    Stop();
    if (found == Clips.end()) {
        GetLog().Warning("animation on '" + Owner().Name() + "' has no clip named '" +
                         std::string(name) + "'");
        return;
    }
    _clip = found->data;
    Apply(*_clip, 0);
}

void Animation::Stop() {
    _clip.reset();
    _time = 0;
    _nextEvent = 0;
    _reported.clear();
    ++_play;
}

void Animation::Update() {
    if (!_clip) {
        return;
    }
    // Held here: an event may replace or stop the clip while its frame is still being run.
    const std::shared_ptr<const AnimationClipData> clip = _clip;
    const std::uint64_t play = _play;
    // Clamping makes the last pose exact: at 0.48 of a 0.5 second clip, a 0.1 second frame gives
    // 0.5, not 0.58. A looping clip drops the surplus 0.08.
    _time = std::min(_time + GetTime().DeltaTime(), clip->length);
    Apply(*clip, _time);
    while (_nextEvent < clip->events.size() && clip->events[_nextEvent].time <= _time) {
        // The index moves on before the call, so an event that calls Play has its reset to 0 left
        // intact.
        CallEvent(*clip, clip->events[_nextEvent++]);
        // From here _time and _nextEvent belong to another play, or to none; going on would mix
        // the two.
        if (_play != play) {
            return;
        }
    }
    if (_time >= clip->length) {
        // A clip of zero length ends after one Update even with Loop set, or its events would run
        // every frame.
        if (Loop && clip->length > 0) {
            _time = 0;
            _nextEvent = 0;
        } else {
            // _time stays at the clip's length until the next Play or Stop.
            _clip.reset();
        }
    }
}

void Animation::Apply(const AnimationClipData& clip, float time) {
    for (const AnimationTrack& track : clip.tracks) {
        GameObject* target = Target(clip, track);
        if (!target) {
            continue;
        }
        const Vector3 value = SampleTrack(track, time);
        RectTransform& transform = target->Transform();
        switch (track.property) {
            case AnimatedProperty::Position:
                transform.localPosition = value;
                break;
            case AnimatedProperty::Scale:
                transform.localScale = value;
                break;
            case AnimatedProperty::Rotation:
                transform.localRotation = value.x;
                break;
            case AnimatedProperty::Alpha: {
                // A target without a CanvasGroup gets one on the first alpha write.
                auto* group = target->GetComponent<CanvasGroup>();
                (group ? *group : target->AddComponent<CanvasGroup>()).Alpha = value.x;
                break;
            }
            case AnimatedProperty::Active:
                target->SetActive(value.x != 0);
                break;
        }
    }
}

GameObject* Animation::Target(const AnimationClipData& clip, const AnimationTrack& track) {
    GameObject* target = Owner().Find(track.path);
    if (!target) {
        ReportOnce("path:" + track.path, "animation clip '" + clip.name + "' on '" +
                                             Owner().Name() + "': no object at '" + track.path +
                                             "'");
    }
    return target;
}

void Animation::CallEvent(const AnimationClipData& clip, const AnimationEvent& event) {
    const auto calls = FindMethods(Owner(), event.method);
    if (calls.empty()) {
        ReportOnce("method:" + event.method, "animation clip '" + clip.name + "' on '" +
                                                 Owner().Name() + "': no component has a method '" +
                                                 event.method + "'");
        return;
    }
    // Every method found runs, even if an earlier one stops the clip; Update checks only between
    // events.
    for (const auto& call : calls) {
        call({});
    }
}

void Animation::ReportOnce(const std::string& key, const std::string& text) {
    if (_reported.insert(key).second) {
        GetLog().Warning(text);
    }
}

}  // namespace engine
