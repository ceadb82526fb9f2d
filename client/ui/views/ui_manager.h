// The view manager: knows every view of its scene by name, shows one at a time, and keeps the
// names of the views opened and not yet closed on a stack (each name at most once, never moved),
// re-opening the view below when the top one closes. The views are bound in AllUI; they are
// registered, and their Init run in array order, once, at the manager's creation. At that time
// every button under the manager's node (hidden ones too) gets the click sound; buttons made
// later, or outside that node, do not.
//
// A view re-opened from the stack enters again with the parameters it was last shown with, so
// that a view reading its parameters by position finds them after a view above it closes.
// Faults of the scene data (an unknown name, closing with nothing shown, a duplicate or unbound
// view) are one error line each and otherwise ignored.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/singleton_behaviour.h"
#include "client/ui/views/ui_base.h"
#include "engine/core/ref.h"
#include "engine/core/scoped_listener.h"
#include "engine/text/value.h"

namespace engine {
class GameObject;
}

class UIManager : public SingletonBehaviour<UIManager> {
  public:
    /// Every view of the scene, bound in the scene data.
    std::vector<engine::Ref<UIBase>> AllUI;

    /// Shows the named view with these parameters. The current view, unless it is that one
    /// (then nothing happens), is hidden first and stays on the stack.
    void ShowUI(std::string_view uiName, engine::ValueList parms = {});
    /// Hides the current view and pops the top name, runs `onFinished`, then shows the view
    /// whose name is on top, if any.
    void CloseUI(std::function<void()> onFinished = {});

    /// Calls `onTraverse` for `root` and then every descendant, depth first in child order, each
    /// node before its children, whether active or not.
    static void Traverse(engine::GameObject& root,
                         const std::function<void(engine::GameObject&)>& onTraverse);

    /// The view shown now, or null.
    UIBase* CurrentUI() const { return _currentUI.Get(); }
    /// True while any view is open (shown, or hidden under a newer one).
    bool ShowingUI() const { return !_showingUI.empty(); }
    /// The open views' names, bottom first.
    const std::vector<std::string>& OpenNames() const { return _showingUI; }

    void Reflect(engine::FieldVisitor& fields) override;

  protected:
    void Awake() override;

  private:
    void RegisterViews();
    void AddClickSound();
    bool IsOpen(std::string_view name) const;

    std::map<std::string, engine::Ref<UIBase>, std::less<>> _uiDictionary;
    std::vector<std::string> _showingUI;
    engine::Ref<UIBase> _currentUI;
    std::string _currentName;
    // The parameters each open view was last shown with, for its re-entry from the stack.
    std::map<std::string, engine::ValueList, std::less<>> _lastParms;
    std::vector<engine::ScopedListener> _clickSounds;
};
