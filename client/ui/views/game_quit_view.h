// The leave-the-game question. It opens only through the host's GameQuit callback (see
// GameQuitListener). Close goes back to the view below, if any; Quit ends the application.
#pragma once

#include <string_view>

#include "client/ui/views/ui_base.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"

class GameQuitView : public UIBase {
  public:
    static constexpr std::string_view kViewName = "ui_gamequit";

    engine::Ref<engine::Button> Close;
    engine::Ref<engine::Button> Quit;

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void GameQuit();
};
