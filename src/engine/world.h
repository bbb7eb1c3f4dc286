// The set of live scene objects of one scene, their per-frame lists, routines and delayed calls.
// The templates world holds loaded object templates: it never runs.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    int ComponentCount() const { return static_cast<int>(m_componentIds.size()); }
    bool IsAliveComponent(int id) const { return m_componentIds.count(id) > 0; }

private:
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
    std::unordered_map<int, Component*> m_componentIds;
    std::vector<Component*> m_startQueue, m_startSwap;
    std::vector<Component*> m_update, m_fixed, m_late;
    std::vector<GameObject*> m_destroyQueue;
    std::vector<Component*> m_destroyComponents;
    std::vector<int> m_keepOnLoad;
    std::vector<RoutineRec> m_routines;
    std::vector<InvokeRec> m_invokes;
    bool m_listsDirty = false;
    int m_routinePass = 0;
};

}  // namespace jl
