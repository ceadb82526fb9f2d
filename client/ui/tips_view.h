// The toast: one message line on a background. Shown, it holds still at full opacity for half a
// second of game time, then rises 120 units over ShowTime seconds while fading out, and hides.
// A toast asked for while one runs is dropped, not queued. The running toast is the timed
// sequence "ShowTips", which ends with the service.
#pragma once

#include <string>

#include "client/app/singleton_behaviour.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class TipsView : public SingletonBehaviour<TipsView> {
  public:
    static constexpr float kHoldSeconds = 0.5f;

    /// The message line, bound in the scene data.
    engine::Ref<engine::Text> TipsText;
    /// The background behind the line, bound in the scene data.
    engine::Ref<engine::Image> Bg;
    /// Seconds of the rise and fade.
    float ShowTime = 1;

    void Show(std::string tips) { Show(std::move(tips), engine::Vector3{}); }
    void Show(std::string tips, engine::Vector3 localPosition) {
        Show(std::move(tips), localPosition, engine::Color{0, 0, 0, 1});
    }
    void Show(std::string tips, engine::Vector3 localPosition, engine::Color color);

    bool IsShowing() const { return _showing; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Sequence ShowTips();
    void SetVisible(bool visible);
    void Place(engine::Vector3 position, bool background);

    engine::Vector3 _localPosition;
    bool _showing = false;
    float _distance = 120.0f;
};
