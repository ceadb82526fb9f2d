// The visual of one building: its caption (level and name), its show, hide and break clips on
// House, and the burst effect of the running show or hide clip, fired by the clip itself through
// the "Emit" event. When House reports nothing playing (checked once per frame, after all Update
// steps) the clip is over and the stored handler runs. Starting a clip while one runs replaces
// the handler; the earlier one is never called.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "client/ui/text_filler.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip_file.h"
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

class BuildingController : public engine::Component {
  public:
    enum class State : std::int32_t { Show = 0, Hide = 1, Break = 2, None = 3 };

    engine::Ref<engine::Animation> House;
    engine::Ref<engine::Animator> ShowEffect;
    engine::Ref<engine::Animator> HideEffect;
    engine::AnimationClipAsset ShowClip;
    engine::AnimationClipAsset HideClip;
    engine::AnimationClipAsset BreakClip;
    /// The caption block, hidden until Fill.
    engine::Ref<engine::GameObject> Info;
    engine::Ref<TextFiller> Level;
    engine::Ref<TextFiller> Name;

    /// Shows the caption with the level and the name put into their patterns.
    void Fill(std::int32_t level, const std::string& name);
    void Show(std::function<void()> handler);
    void Hide(std::function<void()> handler);
    void Break(std::function<void()> handler);
    /// Fires "emit" on the effect of the running show or hide clip; else does nothing.
    void Emit();

    State CurrentState() const { return _state; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void LateUpdate() override;

  private:
    void Run(const engine::AnimationClipAsset& clip, State state, std::function<void()> handler);

    std::function<void()> _handler;
    State _state = State::None;
};
