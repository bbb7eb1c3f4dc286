// The set of live scene objects of one scene, their per-frame lists, routines and delayed calls.
// The templates world holds loaded object templates: it never runs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

namespace jl {

class World {
public:
    explicit World(bool templates = false);
    ~World();

    static World& Current();    // the running engine's world
    static World& Templates();  // process-wide, survives scene loads

    // A new object, not yet active: callers fill it, then call Activate on the root.
    GameObject* NewObject(std::string name, Transform* parent);
    Component* NewComponent(GameObject& object, const TypeInfo& type);  // no callbacks yet
    // Computes activeInHierarchy below root and runs creation and enable callbacks.
    void Activate(GameObject& root);
    GameObject* Clone(const GameObject& original, Transform* parent);  // deep copy, not active

    void RefreshActive(GameObject& object);   // after activeSelf changed
    static void SetActiveSelfWhileBuilding(GameObject& o, bool active) { o.m_activeSelf = active; }
    void RefreshEnabled(Component& c);        // after enabled changed
    void MarkDestroyed(GameObject& object);
    void MarkDestroyed(Component& c);
    void KeepOnLoad(GameObject& object);
    // Immediate: every root object but those kept on load and those given (the next scene's).
    void DestroyAllForLoad(const std::vector<GameObject*>& spare = {});

    // Per-frame work, in the order Engine::Frame calls them.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunRoutines(Routine::Wait kind);
    void RunInvokes();
    void SweepDestroyed();

    // Routines and delayed calls of components.
    void StartRoutine(Component& owner, Routine routine, std::string name);
    void StopRoutines(const Component& owner, std::string_view name);  // "" = all
    void StopRoutinesOf(const GameObject& object);                     // deactivation
    int CountRoutines(const Component& owner) const;
    void AddInvoke(Component& owner, std::string_view method, float delay, float repeat);
    void CancelInvokes(const Component& owner, std::string_view method);  // "" = all
    bool HasInvoke(const Component& owner, std::string_view method) const;

    const std::vector<GameObject*>& objects() const { return m_objects; }
    std::vector<GameObject*> RootObjects() const;
    GameObject* FindAlive(int id) const;
    bool isTemplates() const { return m_templates; }
    int ComponentCount() const { return m_componentCount; }
    bool IsAliveComponent(int id) const { return m_liveComponents.Has(id); }

private:
    // Instance ids in use, one bit each: ids are small and handed out in order, and a set bit
    // costs no allocation as a hash-map node would at every spawn.
    class IdSet {
    public:
        bool Has(int id) const {
            const auto i = static_cast<size_t>(id);
            return id >= 0 && (i >> 6) < m_words.size() && ((m_words[i >> 6] >> (i & 63)) & 1);
        }
        void Add(int id);
        void Remove(int id) {
            if (Has(id)) m_words[static_cast<size_t>(id) >> 6] &= ~(1ull << (id & 63));
        }

    private:
        std::vector<uint64_t> m_words;
    };

    struct RoutineRec {
        Routine::Handle top;
        Component* owner;
        std::string name;
        bool stopped = false;
        bool running = false;
    };
    struct InvokeRec {
        Component* owner;
        std::string method;
        double at;
        float repeat;
        bool cancelled = false;
    };

    void ActivateTree(GameObject& o, bool parentActive);
    void SetRunning(Component& c);
    void EnableCallbacks(Component& c);
    void DisableCallbacks(Component& c);
    void DestroyNow(GameObject& o);
    void RemoveFromLists();
    bool Advance(size_t index);  // false when the routine ended
    static void DestroyChain(Routine::Handle top);

    bool m_templates;
    std::vector<GameObject*> m_objects;                       // creation order
    std::vector<std::unique_ptr<GameObject>> m_owned;         // aligned with m_objects
    std::unordered_map<int, GameObject*> m_alive;
    IdSet m_liveComponents;
    int m_componentCount = 0;
    std::vector<Component*> m_startQueue, m_startSwap;
    // The components with one per-frame callback, in the order they started, and that list cut
    // into runs of one type: each run is called by its type's own loop (a direct, inlined call
    // per component), so the order stays that of the starts and a town of one kind of component
    // costs what a plain loop over it costs.
    struct Callbacks {
        struct Run {
            const TypeInfo* type;
            size_t begin, count;
        };
        std::vector<Component*> items;
        std::vector<Run> runs;
        void Add(Component& c);
        void RunAll(RunCallbacks TypeInfo::*which) const;
        void RemoveDestroyed();
    };
    Callbacks m_update, m_fixed, m_late;
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Component*> m_destroyComponents;
    // SweepDestroyed's lists, swapped with the queues above so both keep their room.
    std::vector<GameObject*> m_sweptObjects;
    std::vector<Component*> m_sweptComponents, m_doomedComponents;
    bool m_sweeping = false;
    std::vector<int> m_keepOnLoad;
    std::vector<RoutineRec> m_routines;
    std::vector<InvokeRec> m_invokes;
    bool m_listsDirty = false;
    int m_routinePass = 0;
};

}  // namespace jl
