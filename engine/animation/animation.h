// Animation: plays one of its clips on its object and the objects below it, on game time.
// Play starts a clip from time 0 (replacing the one running) and puts the targets in the clip's
// first pose at once; each Update then moves the clip's time on by the frame's game time, sets
// every track's value and calls the events the time has reached (those at 0 in the first Update),
// each once per play, in time order, even when one long frame passes several of them and the
// end. An event runs every method of its name on the object's components, after that frame's
// values are set. In the frame the time reaches the clip's length the last values and events
// are applied and the clip stops; from then on IsPlaying is false. With Loop set, a clip that
// reaches its end starts again instead (its events run again each time round), for idle
// motion such as a bouncing hint; PlayOnStart names a clip that plays when the object first
// becomes active.
//
// A track whose target is missing, and an event whose method no component offers, are logged
// once per play and skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip_file.h"
#include "engine/core/component.h"

namespace engine {

class GameObject;

class Animation final : public Component {
  public:
    std::vector<AnimationClipAsset> Clips;
    bool Loop = false;
    std::string PlayOnStart;

    /// Plays the clip of that name from its start; a name no loaded clip bears plays nothing
    /// and leaves nothing playing.
    void Play(std::string_view name);
    /// Stops the running clip where it is; the targets keep their values.
    void Stop();
    /// True while a clip runs.
    bool IsPlaying() const { return _clip != nullptr; }
    /// The running clip's name; empty when none runs.
    std::string_view PlayingClip() const;
    /// Seconds into the running clip.
    float ClipTime() const { return _time; }

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void Apply(const AnimationClipData& clip, float time);
    GameObject* Target(const AnimationClipData& clip, const AnimationTrack& track);
    void CallEvent(const AnimationClipData& clip, const AnimationEvent& event);
    void ReportOnce(const std::string& key, const std::string& text);

    // Shared, so that a clip in play survives its asset being reloaded or removed.
    std::shared_ptr<const AnimationClipData> _clip;
    float _time = 0;
    std::size_t _nextEvent = 0;
    // Counts plays and stops, so an event that starts or stops a clip ends the old clip's frame.
    std::uint64_t _play = 0;
    std::set<std::string, std::less<>> _reported;
};

}  // namespace engine
