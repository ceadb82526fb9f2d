// Plays one clip once and calls a handler when it is over. "Over" means the Animation reports
// nothing playing, checked once per frame after all Update steps (so after the Animation has
// moved on in that frame); there is no timer. With ChangeActive, the widget's own object is
// shown only while the clip plays, and hidden before the handler runs.
#pragma once

#include <functional>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip_file.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class PlayOnce : public engine::Component {
  public:
    /// Plays the clip; bound in the scene data.
    engine::Ref<engine::Animation> Animation;
    /// The clip to play, by its name; bound in the scene data.
    engine::AnimationClipAsset Clip;
    /// Show the own object only while playing.
    bool ChangeActive = false;

    /// Plays the clip from its start; `handler` (may be empty) replaces any earlier one and is
    /// called once, when the clip is over.
    void Play(std::function<void()> handler);
    bool IsPlaying() const { return _playing; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override { SetPlaying(false); }
    void LateUpdate() override;

  private:
    void SetPlaying(bool playing);

    bool _playing = false;
    std::function<void()> _handler;
};
