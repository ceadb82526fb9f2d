// The view manager: knows every view of its scene by name, shows one at a time, and keeps the
// names of the views opened and not yet closed on a stack (each name at most once, never moved),
// re-opening the view below when the top one closes. The views are the UIBase components under
// the manager's own node: at the manager's creation it collects them into AllUI (depth first, in
// child order, hidden ones too), runs their Init in that order and registers them by name, once;
// so a view placed under that node in the scene data is known with no other edit. At that time
// every button under the manager's node (hidden ones too) gets the click sound; buttons made
// later, or outside that node, do not.
//
// Showing a view is either an opening (ShowUI: OnEnter with the parameters given, so a name lower
// on the stack starts over) or a re-entry from the stack (CloseUI shows the view below: OnResume
// with the parameters it was last shown with). So a dialog whose state an answer changed shows
// that state again instead of offering a claim already made, while a view without state keeps
// the base OnResume, which enters again. A view that closes itself, or opens another, in either
// step is not shown.
// Faults of the scene data (an unknown name, closing with nothing shown, a duplicate name) are one
// error line each and otherwise ignored.
//
// A view class names itself (`static constexpr std::string_view kViewName`) and, when it takes
// parameters, builds its list from typed arguments (`static engine::ValueList Parms(...)`), so
// that `Show<View>(...)` opens it with the right parameters in the right order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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
    /// Every view under the manager's node, in the order their Init ran; filled at creation.
    std::vector<engine::Ref<UIBase>> AllUI;

    /// Opens the named view with these parameters (its OnEnter runs, also when its name is
    /// lower on the stack). The current view, unless it is that one (then nothing happens), is
    /// hidden first and stays on the stack.
    void ShowUI(std::string_view uiName, engine::ValueList parms = {});
    /// Hides the current view and pops the top name, runs `onFinished`, then resumes the view
    /// whose name is on top, if any (its OnResume runs).
    void CloseUI(std::function<void()> onFinished = {});

    /// ShowUI under View's own name. A view with parameters declares `Parms`, and the arguments
    /// here must be of exactly its kinds, in its order; a view without takes none.
    template <class View, class... Args>
    void Show(Args&&... args);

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
    /// Tells one opening of the named view from the next: a number this manager never gave before,
    /// taken when its name goes onto the stack and kept while it stays there (hidden under another
    /// view, resumed, or shown by name again); 0 while it is not open. A view closed and opened
    /// again within one frame has a new number.
    std::uint64_t OpeningOf(std::string_view name) const;

  protected:
    void Awake() override;

  private:
    enum class Entry { Opening, Resume };

    void RegisterViews();
    void AddClickSound();
    bool IsOpen(std::string_view name) const;
    void Display(std::string_view uiName, engine::ValueList parms, Entry entry);

    std::map<std::string, engine::Ref<UIBase>, std::less<>> _uiDictionary;
    std::vector<std::string> _showingUI;
    // The opening number of each name on the stack, and the last number given.
    std::map<std::string, std::uint64_t, std::less<>> _openings;
    std::uint64_t _lastOpening = 0;
    engine::Ref<UIBase> _currentUI;
    std::string _currentName;
    // The parameters each open view was last shown with, for its re-entry from the stack.
    std::map<std::string, engine::ValueList, std::less<>> _lastParms;
    std::vector<engine::ScopedListener> _clickSounds;
};

namespace view_parms {

// The kinds of a view's Parms, to compare a call's arguments against without conversions.
template <class Signature>
struct Kinds;

template <class... Parm>
struct Kinds<engine::ValueList (*)(Parm...)> {
    template <class... Args>
    static constexpr bool Match() {
        if constexpr (sizeof...(Args) != sizeof...(Parm)) {
            return false;
        } else {
            return (std::is_same_v<std::remove_cvref_t<Args>, Parm> && ...);
        }
    }
};

}  // namespace view_parms

template <class View, class... Args>
void UIManager::Show(Args&&... args) {
    static_assert(std::is_base_of_v<UIBase, View>, "Show<View>: View must derive from UIBase");
    if constexpr (requires { &View::Parms; }) {
        static_assert(view_parms::Kinds<decltype(&View::Parms)>::template Match<Args...>(),
                      "Show<View>(...): pass exactly the kinds of View::Parms, in its order");
        ShowUI(View::kViewName, View::Parms(std::forward<Args>(args)...));
    } else {
        static_assert(sizeof...(Args) == 0,
                      "Show<View>(...): this view takes no parameters (it declares no Parms)");
        ShowUI(View::kViewName, {});
    }
}
