/*
 * Collects the views below its node at creation and keeps at most one of them current. ShowUI and
 * CloseUI share Display, which hides the current view, records the new one and runs its enter or
 * resume step. The stack of names, the opening numbers and the last parameters change together: a
 * name on the stack has an entry in both maps.
 */
#include "client/ui/views/ui_manager.h"

#include <algorithm>
#include <utility>

#include "client/services/audio_manager.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/text/format.h"
#include "engine/ui/button.h"

void UIManager::Awake() {
    SingletonBehaviour<UIManager>::Awake();
    _uiDictionary.clear();
    _showingUI.clear();
    _openings.clear();
    RegisterViews();
    AddClickSound();
}

void UIManager::RegisterViews() {
    AllUI.clear();
    // Destruction waits for the end of the frame, so every view found here lives through this.
    for (UIBase* view : Owner().GetComponentsInChildren<UIBase>(true)) {
        // A view with a duplicate name is still listed here and still gets its Init; it just
        // cannot be opened by name.
        AllUI.emplace_back(view);
        view->Init();
        const std::string& name = view->Owner().Name();
        // The first view of a name keeps it, so that a duplicate cannot steal an open name.
        if (!_uiDictionary.emplace(name, AllUI.back()).second) {
            GetLog().Error("ui manager: two views are named " + name);
        }
    }
}

void UIManager::AddClickSound() {
    // One handler for all: the sound service is looked up at each click, as it may come later.
    const std::function<void()> click = [] {
        if (const auto& audio = AudioManager::Instance()) {
            audio->Click();
        }
    };
    Traverse(Owner(), [this, &click](engine::GameObject& node) {
        if (auto* button = node.GetComponent<engine::Button>()) {
            _clickSounds.push_back(button->onClick.Connect(click));
        }
    });
}

void UIManager::Traverse(engine::GameObject& root,
                         const std::function<void(engine::GameObject&)>& onTraverse) {
    onTraverse(root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        Traverse(root.Child(i), onTraverse);
    }
}

bool UIManager::IsOpen(std::string_view name) const {
    return std::find(_showingUI.begin(), _showingUI.end(), name) != _showingUI.end();
}

std::uint64_t UIManager::OpeningOf(std::string_view name) const {
    const auto found = _openings.find(name);
    return found == _openings.end() ? 0 : found->second;
}

void UIManager::ShowUI(std::string_view uiName, engine::ValueList parms) {
    Display(uiName, std::move(parms), Entry::Opening);
}

void UIManager::Display(std::string_view uiName, engine::ValueList parms, Entry entry) {
    if (UIBase* current = _currentUI.Get()) {
        if (_currentName == uiName) {
            return;
        }
        current->Owner().SetActive(false);
    }
    _currentUI.Reset();
    _currentName.clear();

    const auto found = _uiDictionary.find(uiName);
    if (found == _uiDictionary.end() || !found->second) {
        GetLog().Error(engine::Format("ui not exist : {0}", {uiName}));
        return;
    }
    const engine::Ref<UIBase> view = found->second;
    _currentUI = view;
    _currentName = found->first;
    // A name already on the stack keeps its place and its number. Numbers start at 1, so 0 can
    // mean not open: opening A, then B, gives 1 and 2, and B closed and opened again gets 3.
    if (!IsOpen(uiName)) {
        _showingUI.push_back(found->first);
        _openings[found->first] = ++_lastOpening;
    }
    // The stored list is a copy. The view's step reads the local one, because a view that closes
    // itself inside the step can erase the stored entry.
    _lastParms[found->first] = parms;
    view->Owner().SetAsFirstSibling();
    if (entry == Entry::Opening) {
        view->OnEnter(parms);
    } else {
        view->OnResume(parms);
    }
    // Either step may already have closed the view or opened another; only the current one shows.
    if (view && _currentUI == view.Get()) {
        view->Owner().SetActive(true);
    }
}

void UIManager::CloseUI(std::function<void()> onFinished) {
    if (UIBase* current = _currentUI.Get()) {
        current->Owner().SetActive(false);
        current->Owner().SetAsLastSibling();
        _currentUI.Reset();
        _currentName.clear();
        // Reached only when a view was current; without one the stack stays as it is, yet
        // onFinished and the resume below still run.
        if (!_showingUI.empty()) {
            _lastParms.erase(_showingUI.back());
            _openings.erase(_showingUI.back());
            _showingUI.pop_back();
        }
    } else {
        GetLog().Error("no ui showing");
    }
    if (onFinished) {
        onFinished();
    }
    // A view newly opened by onFinished is now both top and current, so Display returns at once
    // and does not enter it twice.
    if (!_showingUI.empty()) {
        // A copied name, since the resumed view may close itself, which pops the string from
        // _showingUI while Display is still running.
        const std::string top = _showingUI.back();
        const auto last = _lastParms.find(top);
        Display(top, last == _lastParms.end() ? engine::ValueList{} : last->second, Entry::Resume);
    }
}
