// Base of every view: a component on a scene object whose name is the view's name (the class's
// kViewName). The view manager runs Init once at its own creation and OnEnter each time it shows
// the view, with the parameters given to ShowUI (read by position and kind, as the view's Parms
// builds them). A view closes
// itself through OnClose, which closes whichever view is current. Awake is the at-creation step;
// views that bind buttons override it and run the base step first, and bind through BindClick:
// the view owns those connections, so its handlers go with it.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/text/value.h"
#include "engine/ui/button.h"

class UIBase : public engine::Component {
  public:
    /// Run once by the view manager at its creation, before any view is shown.
    virtual void Init() {}
    /// Run each time the view is shown, before its object is shown.
    virtual void OnEnter(const engine::ValueList& parms) { (void)parms; }

  protected:
    void Awake() override {}

    /// Closes the current view (the close of the view's own buttons).
    virtual void OnClose();
    /// Closes the current view through the view manager; `onFinished` runs after the hide and
    /// before the view below is shown again.
    void OnClose(std::function<void()> onFinished);

    /// Adds `onClick` to the button's click event for as long as this view lives; an unbound
    /// button is ignored.
    void BindClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick);

  private:
    std::vector<engine::ScopedListener> _clicks;
};
