// Base of every view: a component on a scene object whose name is the view's name (the class's
// kViewName). The view manager runs Init once at its own creation, OnEnter each time the view is
// opened, with the parameters given to ShowUI (read by position and kind, as the view's Parms
// builds them), and OnResume when it shows the view again after the one above it closed. A view
// with a state overrides OnResume to show what it showed when it was hidden; the base enters
// again. A view closes itself through OnClose, which closes whichever view is current. Awake is the
// at-creation step; views that bind buttons override it and run the base step first, and bind
// through BindClick: the view owns those connections, so its handlers go with it.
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
    /// Run each time the view is opened (ShowUI), before its object is shown.
    virtual void OnEnter(const engine::ValueList& parms) { (void)parms; }
    /// Run when the view is shown again from the stack, before its object is shown; `lastParms`
    /// are those it was last opened with. The base runs OnEnter with them.
    virtual void OnResume(const engine::ValueList& lastParms) { OnEnter(lastParms); }

  protected:
    void Awake() override {}

    /// Closes the current view (the close of the view's own buttons).
    virtual void OnClose();
    /// Closes the current view through the view manager; `onFinished` runs after the hide and
    /// before the view below is shown again.
    void OnClose(std::function<void()> onFinished);

    /// Closes this view when it is the one in front; behind another view it stays (closing
    /// would close that one). For an answer that may land while another view is in front.
    void CloseIfInFront();

    /// Adds `onClick` to the button's click event for as long as this view lives; an unbound
    /// button is ignored.
    void BindClick(const engine::Ref<engine::Button>& button, std::function<void()> onClick);

  private:
    std::vector<engine::ScopedListener> _clicks;
};
