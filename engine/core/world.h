// The World is one running game: its objects and scenes, its clock and frame loop, its timed
// sequences and its services (log, application, assets, key-value store). Nothing in the engine
// is global; every object reaches its World through its GameObject.
//
// A frame (Step) runs, in order: a pending scene load, the Input hooks (host messages and input),
// Start of new components, Update of all (creation order), timed sequences, LateUpdate, the
// Render hooks, end-of-frame sequences, then deferred destruction.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/counters.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/sequence_scheduler.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/platform/application.h"
#include "engine/platform/host_bridge.h"
#include "engine/scene/component_types.h"

namespace engine {

class AssetFolder;
class AudioBackend;
class HttpClient;
class KeyValueStore;

struct WorldSettings {
    bool developmentRun = false;
    /// The program's name for itself, which names the user's data folder and the installed
    /// assets folder; the engine has no name of its own. Needed when dataFolder is empty.
    std::string productName;
    /// Where assets are read from; empty means the installed assets of productName, else the
    /// build's assets folder.
    std::filesystem::path assetsFolder;
    /// Where the key-value store and the device id live; empty means the user's data folder of
    /// productName.
    std::filesystem::path dataFolder;
    /// Log to standard error (tests turn it off and capture instead), from this level up.
    bool logToStderr = true;
    LogLevel stderrMinimum = LogLevel::Info;
    /// Named settings of the run for the game's services, such as "bootstrap-key".
    std::map<std::string, std::string, std::less<>> options;

    std::optional<std::string> Option(std::string_view name) const {
        const auto found = options.find(name);
        return found == options.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

enum class FrameStage { Input, Render };

class World {
  public:
    using SceneBuilder = std::function<void(World&)>;
    using HookId = int;

    explicit World(WorldSettings settings = {}, std::unique_ptr<Clock> clock = nullptr);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Log& GetLog() { return _log; }
    const Time& GetTime() const { return _time; }
    Time& GetTime() { return _time; }
    const Clock& GetClock() const { return *_clock; }
    Application& GetApplication() { return _application; }
    const WorldSettings& Settings() const { return _settings; }
    SequenceScheduler& Sequences() { return _sequences; }
    /// The component types that scene and template files may name.
    ComponentTypes& Types() { return _types; }
    AssetFolder& Assets();
    /// Opened on first use, in the data folder.
    KeyValueStore& Store();
    /// The HTTP client of this World, advanced at the start of every frame.
    HttpClient& Http();
    /// Where sounds play; silent (counting clip lengths on the game clock) until a device
    /// backend is set.
    AudioBackend& Audio();
    void SetAudio(std::unique_ptr<AudioBackend> backend);
    /// The host that runs the game; a silent one until another is set.
    HostBridge& Host() { return *_host; }
    /// Named counts of this run (requests by API id, failures by code).
    Counters& GetCounters() { return _counters; }
    void SetHost(std::unique_ptr<HostBridge> host);
    /// Queues a callback from the host; it is delivered at the start of the next frame, to the
    /// components of the first active object of that name (at any depth, in the active scene
    /// first, then among the objects kept alive).
    void PostHostMessage(HostMessage message) { _hostMessages.push_back(std::move(message)); }
    /// The folder of the key-value store and the device id.
    std::filesystem::path DataFolder() const;

    // Objects.
    /// A new root object in the active scene, or a child of `parent`.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Destroys the object and its descendants at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Every live component of type T whose object is active in the hierarchy, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* component : _components) {
            if (component && component->Owner().ActiveInHierarchy()) {
                if (auto* match = dynamic_cast<T*>(component)) {
                    found.push_back(match);
                }
            }
        }
        return found;
    }

    /// While a batch is open, Awake waits until the batch closes, so that a component built from
    /// scene data sees the whole tree it belongs to.
    class CreationBatch {
      public:
        explicit CreationBatch(World& world) : _world(world) { ++_world._batchDepth; }
        ~CreationBatch() { _world.CloseBatch(); }
        CreationBatch(const CreationBatch&) = delete;
        CreationBatch& operator=(const CreationBatch&) = delete;

      private:
        World& _world;
    };

    // Scenes.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    /// Replaces the active scene at the start of the next frame; objects kept alive stay.
    void LoadScene(std::string_view name);
    const Scene& ActiveScene() const { return *_activeScene; }
    const Scene& KeptAliveScene() const { return *_keptAlive; }
    /// Keeps a root object (and all below it) alive across scene loads.
    void DontDestroyOnLoad(GameObject& object);
    /// Moves a root object into the active scene; it is then replaced with that scene.
    void MoveToActiveScene(GameObject& object);

    /// Destroys an object at once. Meant for trees that were never awake (a file that failed to
    /// load); awake components still get their destruction step.
    void DestroyImmediate(GameObject& object) { DestroyNow(object); }

    // Frames.
    void Step();
    HookId AddFrameHook(FrameStage stage, std::function<void()> hook);
    void RemoveFrameHook(HookId id);

  private:
    friend class GameObject;

    void Register(Component& component);
    void Awaken(Component& component);
    void AwakenTree(GameObject& object);
    void CloseBatch();
    void RunHooks(FrameStage stage);
    void DeliverHostMessages();
    void StartNewComponents();
    void LoadPendingScene();
    void DestroyRequested();
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void RunDestructionSteps(GameObject& object);
    void Retire(GameObject& object);
    void Retire(Component& component);
    void DestroyScene(Scene& scene);
    void CompactComponents();

    WorldSettings _settings;
    Log _log;
    std::unique_ptr<Clock> _clock;
    Time _time;
    Application _application;
    SequenceScheduler _sequences;
    ComponentTypes _types;
    std::unique_ptr<AssetFolder> _assets;
    std::unique_ptr<KeyValueStore> _store;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<AudioBackend> _audio;
    std::unique_ptr<HostBridge> _host;
    Counters _counters;
    std::vector<HostMessage> _hostMessages;

    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _keptAlive;
    std::map<std::string, SceneBuilder, std::less<>> _sceneBuilders;
    std::optional<std::string> _pendingScene;

    std::vector<Component*> _components;  // creation order; null where one was destroyed
    // Those of _components whose type has an Update (a LateUpdate) of its own, same order.
    std::vector<Component*> _updating;
    std::vector<Component*> _lateUpdating;
    // A component came, woke, or an object turned active since the last start walk.
    bool _startPending = false;
    std::size_t _destroyedSlots = 0;
    std::vector<Ref<Component>> _awaitingAwake;
    int _batchDepth = 0;
    std::vector<Ref<GameObject>> _objectsToDestroy;
    std::vector<Ref<Component>> _componentsToDestroy;

    struct Hook {
        HookId id;
        FrameStage stage;
        std::function<void()> run;
    };
    std::deque<Hook> _hooks;
    int _runningHooks = 0;
    HookId _nextHookId = 1;
};

}  // namespace engine
