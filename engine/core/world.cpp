/*
 * Runs the game one frame at a time and owns its scenes and services. Step fixes the order: time,
 * scene load, host messages, starts, updates, sequences, drawing hooks, then destruction.
 * LoadScene and Destroy only record a request, which Step carries out at its own point in the
 * frame, so game code can call them from any callback. The component lists are walked while
 * callbacks change them: additions go to the end, and Retire blanks a slot instead of erasing it,
 * until CompactComponents closes the gaps.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/animation/animation_components.h"
#include "engine/assets/asset_folder.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/check.h"
#include "engine/core/method_calls.h"
#include "engine/http/http_client.h"
#include "engine/platform/data_folder.h"
#include "engine/render/render_components.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/ui_components.h"

namespace engine {

namespace {

bool DevelopmentBuild() {
#ifdef ENGINE_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

std::unique_ptr<Clock> OrSystemClock(std::unique_ptr<Clock> clock) {
    return clock ? std::move(clock) : std::make_unique<SystemClock>();
}

}  // namespace

// An unnamed, empty active scene exists from the beginning, so CreateObject has somewhere to put
// roots before any scene is loaded.
World::World(WorldSettings settings, std::unique_ptr<Clock> clock)
    : _settings(std::move(settings)),
      _clock(OrSystemClock(std::move(clock))),
      _time(*_clock),
      _application(_settings.developmentRun || DevelopmentBuild()),
      _sequences(_time, _log),
      _host(std::make_unique<NullHostBridge>()),
      _activeScene(std::make_unique<Scene>("")),
      _keptAlive(std::make_unique<Scene>("kept alive")) {
    if (_settings.logToStderr) {
        _log.AddSink<StderrLogSink>(_settings.stderrMinimum);
    }
    RegisterUiComponents(_types);
    RegisterAnimationComponents(_types);
    RegisterAudioComponents(_types);
    RegisterRenderComponents(_types);
}

// Both scenes are emptied here, before the members are destroyed, because OnDestroy steps may
// still use the world's services. Kept-alive objects go last.
World::~World() {
    DestroyScene(*_activeScene);
    DestroyScene(*_keptAlive);
}

AssetFolder& World::Assets() {
    if (!_assets) {
        auto root = _settings.assetsFolder.empty()
                        ? AssetFolder::BuildDefault(_settings.productName)
                        : _settings.assetsFolder;
        _assets = std::make_unique<AssetFolder>(std::move(root), _log);
    }
    return *_assets;
}

std::filesystem::path World::DataFolder() const {
    return _settings.dataFolder.empty() ? DefaultDataFolder(_settings.productName)
                                        : _settings.dataFolder;
}

KeyValueStore& World::Store() {
    if (!_store) {
        _store = std::make_unique<KeyValueStore>(DataFolder() / "prefs.db", _log);
    }
    return *_store;
}

AudioBackend& World::Audio() {
    // Without a backend from SetAudio, the first use creates the null one. Setting null later
    // brings that fallback back on the next call.
    if (!_audio) {
        _audio = std::make_unique<NullAudioBackend>(_time);
    }
    return *_audio;
}

void World::SetHost(std::unique_ptr<HostBridge> host) {
    _host = host ? std::move(host) : std::make_unique<NullHostBridge>();
}

namespace {

// Depth-first search in hierarchy order with an explicit stack. Entries are pushed in reverse so
// the first is popped first: roots A (with child B) and C are visited as A, B, C. An inactive
// object is skipped together with everything below it.
GameObject* FindActiveByName(const Scene& scene, std::string_view name) {
    std::vector<GameObject*> pending;
    for (std::size_t i = scene.RootCount(); i > 0; --i) {
        pending.push_back(&scene.Root(i - 1));
    }
    while (!pending.empty()) {
        GameObject* object = pending.back();
        pending.pop_back();
        if (!object->ActiveInHierarchy()) {
            continue;
        }
        if (object->Name() == name) {
            return object;
        }
        for (std::size_t i = object->ChildCount(); i > 0; --i) {
            pending.push_back(&object->Child(i - 1));
        }
    }
    return nullptr;
}

}  // namespace

void World::DeliverHostMessages() {
    _host->Advance(_time.GameTime());
    // Messages posted while these are delivered wait for the next frame.
    std::vector<HostMessage> messages;
    messages.swap(_hostMessages);
    for (const HostMessage& message : messages) {
        // The active scene is searched first, so its object wins over a kept-alive one of the same
        // name.
        GameObject* target = FindActiveByName(*_activeScene, message.objectName);
        if (!target) {
            target = FindActiveByName(*_keptAlive, message.objectName);
        }
        const auto calls =
            target ? FindMethods(*target, message.method) : std::vector<MethodCall>();
        if (calls.empty()) {
            // Both names come from the host: a long one is cut.
            _log.Warning("host callback " + Clipped(message.method, 128) + " for " +
                         Clipped(message.objectName, 128) + " has no receiver");
            continue;
        }
        // Every method found under the name is called, and a message without text passes an empty
        // string.
        for (const MethodCall& call : calls) {
            call(message.text.value_or(std::string()));
        }
    }
}

void World::SetAudio(std::unique_ptr<AudioBackend> backend) {
    _audio = std::move(backend);
}

HttpClient& World::Http() {
    if (!_http) {
        _http = std::make_unique<HttpClient>(_log);
    }
    return *_http;
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    if (parent) {
        return parent->CreateChild(std::move(name));
    }
    auto object = std::make_unique<GameObject>(GameObject::Key{}, *this, std::move(name));
    object->_scene = _activeScene.get();
    // Taken before the pointer is moved into the scene; the object itself does not move, so the
    // reference stays good.
    GameObject& created = *object;
    _activeScene->_roots.push_back(std::move(object));
    return created;
}

void World::Destroy(GameObject& object) {
    // The flag keeps a repeated request from queueing the object twice. It stays fully usable
    // until DestroyRequested runs at the end of the frame.
    if (!object._destroyRequested) {
        object._destroyRequested = true;
        _objectsToDestroy.emplace_back(object);
    }
}

void World::Destroy(Component& component) {
    if (!component._destroyRequested) {
        component._destroyRequested = true;
        _componentsToDestroy.emplace_back(component);
    }
}

void World::Register(Component& component) {
    // The stored positions let Retire blank the component's slots without searching.
    // CompactComponents must renumber them whenever it closes gaps.
    component._registryIndex = _components.size();
    _components.push_back(&component);
    // Most components (pictures, labels, layouts) have no per-frame work: the frame's loops
    // walk only those that do, in creation order as before.
    if (component._updates) {
        component._updateIndex = _updating.size();
        _updating.push_back(&component);
    }
    if (component._lateUpdates) {
        component._lateUpdateIndex = _lateUpdating.size();
        _lateUpdating.push_back(&component);
    }
    _startPending = true;
}

void World::Awaken(Component& component) {
    if (component._awoken) {
        return;
    }
    // Inside a batch Awake is put off, so it can rely on everything the batch creates. The
    // component stays unawoken and CloseBatch passes it here again.
    if (_batchDepth > 0) {
        _awaitingAwake.emplace_back(component);
        return;
    }
    component._awoken = true;
    _startPending = true;
    component.Awake();
}

void World::AwakenTree(GameObject& object) {
    if (!object._activeInHierarchy) {
        return;
    }
    // Indexed loops that read the size each time, because an Awake may add components or children
    // and move the vectors' storage. An object's own components awaken before those of its
    // children.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Awaken(*object._components[i]);
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        AwakenTree(*object._children[i]);
    }
}

void World::CloseBatch() {
    // Only the outermost batch releases the queue: closing an inner one takes the depth from 2 to
    // 1 and returns.
    if (--_batchDepth > 0) {
        return;
    }
    // Awake of one may create more, which then awaken at once (no batch is open).
    std::vector<Ref<Component>> waiting;
    waiting.swap(_awaitingAwake);
    for (const Ref<Component>& component : waiting) {
        // An earlier Awake in this loop may have destroyed a queued component or deactivated its
        // object; such entries are dropped without Awake.
        if (component && component->Owner().ActiveInHierarchy()) {
            Awaken(*component.Get());
        }
    }
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    _sceneBuilders[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const {
    return _sceneBuilders.contains(name);
}

void World::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        _log.Error("scene not found: " + std::string(name));
        return;
    }
    // Only the name is kept, so a second call before the next frame replaces the first. An unknown
    // name returns above and leaves an earlier request in place.
    _pendingScene = std::string(name);
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        _log.Warning("only a root object can be kept alive across loads: " + object._name);
        return;
    }
    if (object._scene == _keptAlive.get()) {
        return;
    }
    auto& roots = object._scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(),
                           [&](const auto& root) { return root.get() == &object; });
    // The check above ensures that these are two different lists, so the push cannot invalidate
    // the iterator. The erase then removes the emptied slot.
    _keptAlive->_roots.push_back(std::move(*it));
    roots.erase(it);
    object._scene = _keptAlive.get();
}

// The reverse of DontDestroyOnLoad: the object joins the active scene's roots and will be
// destroyed with them at the next load.
void World::MoveToActiveScene(GameObject& object) {
    ENGINE_CHECK(!object._parent, "only a root object can move between scenes");
    if (object._scene == _activeScene.get()) {
        return;
    }
    auto& roots = object._scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(),
                           [&](const auto& root) { return root.get() == &object; });
    _activeScene->_roots.push_back(std::move(*it));
    roots.erase(it);
    object._scene = _activeScene.get();
}

World::HookId World::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    const HookId id = _nextHookId++;
    _hooks.push_back({id, stage, std::move(hook)});
    return id;
}

void World::RemoveFrameHook(HookId id) {
    for (Hook& hook : _hooks) {
        if (hook.id == id) {
            hook.run = nullptr;
        }
    }
    // While hooks run, the entry is only blanked, since erasing it would shift the positions
    // RunHooks is counting through. The outermost RunHooks erases it afterwards.
    if (_runningHooks == 0) {
        std::erase_if(_hooks, [](const Hook& hook) { return !hook.run; });
    }
}

void World::RunHooks(FrameStage stage) {
    // Hooks added during the stage wait for the next frame; removed ones stop at once. The
    // deque keeps each hook in place while it runs, whatever the others add.
    ++_runningHooks;
    const std::size_t count = _hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (_hooks[i].stage == stage && _hooks[i].run) {
            _hooks[i].run();
        }
    }
    if (--_runningHooks == 0) {
        std::erase_if(_hooks, [](const Hook& hook) { return !hook.run; });
    }
}

void World::Step() {
    // Time moves first so that everything in this frame reads the same values, including the
    // sequences' frame numbers.
    _time.BeginFrame();
    LoadPendingScene();
    if (_http) {
        _http->Advance();
    }
    DeliverHostMessages();
    RunHooks(FrameStage::Input);
    StartNewComponents();

    // The count is fixed up front, so components registered by an Update wait for the next frame,
    // after their Start. A slot is null when its component was retired but the list has not been
    // compacted yet.
    const std::size_t count = _updating.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _updating[i];
        if (component && component->_started && component->Owner()._activeInHierarchy) {
            component->Update();
        }
    }
    // Sequences run between the two component loops, so LateUpdate sees the results of both Update
    // and the sequences.
    _sequences.Step(SequencePass::Update);
    const std::size_t lateCount = _lateUpdating.size();
    for (std::size_t i = 0; i < lateCount; ++i) {
        Component* component = _lateUpdating[i];
        if (component && component->_started && component->Owner()._activeInHierarchy) {
            component->LateUpdate();
        }
    }
    RunHooks(FrameStage::Render);
    _sequences.Step(SequencePass::EndOfFrame);
    // Destruction comes after the last sequence pass, so objects destroyed during the frame are
    // still there for drawing and for end-of-frame steps. Compacting follows once no loop is
    // walking the lists.
    DestroyRequested();
    CompactComponents();
}

void World::StartNewComponents() {
    // Nothing new can start unless a component came, woke or its object turned active since
    // the last walk; what happens during this walk is seen by the next one, as before.
    if (!_startPending) {
        return;
    }
    // Cleared before the walk, so a component registered or awoken by a Start sets it again and
    // the next frame looks once more.
    _startPending = false;
    // Components created by a Start also start in this frame.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component* component = _components[i];
        if (component && component->_awoken && !component->_started &&
            component->Owner()._activeInHierarchy) {
            component->_started = true;
            component->Start();
        }
    }
}

void World::LoadPendingScene() {
    if (!_pendingScene) {
        return;
    }
    const std::string name = std::move(*_pendingScene);
    // The request is cleared before any game code runs, so a LoadScene call made by an OnDestroy
    // or by the builder survives as the request for the next frame.
    _pendingScene.reset();
    // The old scene's destruction steps all run before the new scene's first creation step.
    DestroyScene(*_activeScene);
    // The Scene object is reused under the new name, so pointers to the active scene stay valid
    // across loads.
    _activeScene->_name = name;
    // LoadScene stores only names it found registered, which is why the lookup is not checked
    // again.
    const SceneBuilder& builder = _sceneBuilders.find(name)->second;
    // Holds back Awake while the builder works, so an Awake can find objects that are created
    // after its own.
    CreationBatch batch(*this);
    builder(*this);
}

void World::DestroyRequested() {
    // An OnDestroy may request more destruction. Each round takes the lists away and leaves empty
    // ones to collect such requests, and rounds repeat until nothing is left.
    while (!_objectsToDestroy.empty() || !_componentsToDestroy.empty()) {
        auto components = std::move(_componentsToDestroy);
        _componentsToDestroy.clear();
        for (const Ref<Component>& component : components) {
            if (component) {
                DestroyNow(*component.Get());
            }
        }
        auto objects = std::move(_objectsToDestroy);
        _objectsToDestroy.clear();
        for (const Ref<GameObject>& object : objects) {
            // The Ref is empty when the object is already gone, as when a parent earlier in the
            // list took its child with it.
            if (object) {
                DestroyNow(*object.Get());
            }
        }
    }
}

void World::DestroyNow(GameObject& object) {
    // The whole subtree gets its OnDestroy while it is still intact; only then are its references
    // and slots cut. The object leaves its owner's list before it is freed at the end of this
    // function, so no list holds it during its destructor.
    RunDestructionSteps(object);
    Retire(object);
    auto& siblings = object.Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& sibling) { return sibling.get() == &object; });
    std::unique_ptr<GameObject> doomed = std::move(*it);
    siblings.erase(it);
}

void World::DestroyNow(Component& component) {
    // OnDestroy is paired with Awake: a component that never awoke gets none, and the flag
    // prevents a second call when destruction reaches it by another path.
    if (component._awoken && !component._destructionRan) {
        component._destructionRan = true;
        component.OnDestroy();
    }
    Retire(component);
    auto& components = component.Owner()._components;
    auto it = std::find_if(components.begin(), components.end(),
                           [&](const auto& owned) { return owned.get() == &component; });
    std::unique_ptr<Component> doomed = std::move(*it);
    components.erase(it);
}

void World::RunDestructionSteps(GameObject& object) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& component = *object._components[i];
        if (component._awoken && !component._destructionRan) {
            component._destructionRan = true;
            component.OnDestroy();
        }
    }
    for (std::size_t i = 0; i < object._children.size(); ++i) {
        RunDestructionSteps(*object._children[i]);
    }
}

void World::Retire(Component& component) {
    // Retiring twice must do nothing, because after compacting the stored positions may belong to
    // other components.
    if (!component.IsAlive()) {
        return;
    }
    // Sequences refer to their owner by address, so they are ended while the component still
    // exists.
    _sequences.StopAll(component);
    _components[component._registryIndex] = nullptr;
    if (component._updates) {
        _updating[component._updateIndex] = nullptr;
    }
    if (component._lateUpdates) {
        _lateUpdating[component._lateUpdateIndex] = nullptr;
    }
    ++_destroyedSlots;
    component.MarkDestroyed();
}

void World::Retire(GameObject& object) {
    for (const auto& component : object._components) {
        Retire(*component);
    }
    for (const auto& child : object._children) {
        Retire(*child);
    }
    object.MarkDestroyed();
}

void World::DestroyScene(Scene& scene) {
    // Destruction steps may create objects in the scene; those go too.
    while (!scene._roots.empty()) {
        // All roots run their OnDestroy before any is retired, so one root's step can still reach
        // objects under another.
        for (std::size_t i = 0; i < scene._roots.size(); ++i) {
            RunDestructionSteps(*scene._roots[i]);
        }
        // Taking the list leaves the scene empty while these objects are retired and freed; a root
        // added meanwhile is handled by the next round.
        auto roots = std::move(scene._roots);
        scene._roots.clear();
        for (const auto& root : roots) {
            Retire(*root);
        }
    }
    CompactComponents();
}

void World::CompactComponents() {
    if (_destroyedSlots == 0) {
        return;
    }
    // Removes blanked slots and keeps creation order. With A, null, C the list becomes A, C, and
    // C's stored position changes from 2 to 1. The two update lists have positions of their own
    // and are renumbered separately.
    std::erase(_components, nullptr);
    for (std::size_t i = 0; i < _components.size(); ++i) {
        _components[i]->_registryIndex = i;
    }
    std::erase(_updating, nullptr);
    for (std::size_t i = 0; i < _updating.size(); ++i) {
        _updating[i]->_updateIndex = i;
    }
    std::erase(_lateUpdating, nullptr);
    for (std::size_t i = 0; i < _lateUpdating.size(); ++i) {
        _lateUpdating[i]->_lateUpdateIndex = i;
    }
    _destroyedSlots = 0;
}

}  // namespace engine
