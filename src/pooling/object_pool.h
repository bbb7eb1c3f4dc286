// Labelled pools of reusable scene objects. Traffic cars (and pooled effects) are taken from a
// pool and given back instead of being created and destroyed while the game runs: one registry per
// scene owns the pools, finds them by label and remembers which pool every handed-out object came
// from, so an object can be given back without naming its pool.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace jl {
template <class S>
class StructBuilder;
}

namespace KORA {

// Components of a pooled object that want to hear about the two transitions: each one is told.
// Parts that another component adds at every spawn (a traffic car's cursor and driver) remove
// themselves on recycle, so the pool needs to know nothing of them.
class IPooled {
public:
    virtual ~IPooled() = default;
    virtual void OnSpawn() = 0;    // just taken from the pool, placed and activated
    virtual void OnRecycle() = 0;  // about to be deactivated and stored
};

// One pool: a stack of inactive copies of one template, grown on demand up to MaxItems.
class RecycleBin {
public:
    std::string label;
    int MaxItems = 0;  // cap on copies ever created and on copies stored; 0 or less disables
    jl::Prefab* Prefab = nullptr;
    jl::Transform* PoolParent = nullptr;
    int PreAllocateCount = 0;

    static void Reflect(jl::StructBuilder<RecycleBin>& b);

    const std::string& Label() const { return label; }
    int ObjectCount() const { return mCount; }
    int IdleCount() const { return static_cast<int>(PooledObjects.size()); }
    bool IsIdle(const jl::GameObject* go) const;

    void InitPool(jl::Component& component);
    jl::GameObject* Spawn(jl::Vec3 Position, jl::Quat Rotation);
    void Recycle(jl::GameObject* go);
    jl::GameObject* GetFromPool(jl::Vec3 pos, jl::Quat rot);
    jl::GameObject* RegisterPrefab();
    void ClearRecycleBin(bool destroyObjects);

private:
    friend class RecyclerManager;
    // Idle copies keep their instance id next to the pointer: something outside the pool may still
    // destroy a stored copy, and a destroyed copy must never be handed out again.
    struct Idle {
        jl::GameObject* object;
        int id;
    };
    jl::Routine initPool(jl::Component* component);
    void BindParent();

    std::vector<Idle> PooledObjects;
    int mCount = 0;
    // PoolParent, watched from when the pool starts, so a parent destroyed later is noticed.
    jl::Weak<jl::GameObject> m_parent;
    bool m_parentBound = false;
};

// The scene's pool registry.
class RecyclerManager : public jl::Component {
    JL_COMPONENT(RecyclerManager, jl::Component)
    std::vector<RecycleBin> Pools;  // a pool's id is its index here; not resized while running
    std::unordered_map<int, int> InstanceidToPoolid;    // only grows
    std::unordered_map<std::string, int> NameToPoolId;  // lower-cased label to pool id

    static RecyclerManager* Instance();
    static jl::GameObject* Spawn(std::string_view Label, jl::Vec3 Position, jl::Quat Rotation);
    static RecycleBin* GetRecycleBin(const jl::GameObject* obj);
    // Whether a live registry of the scene has a pool with the label; quiet, unlike Spawn.
    static bool HasPool(std::string_view Label);

    jl::GameObject* GetPrefab(std::string_view PoolLabel, jl::Vec3 Position, jl::Quat Rotation);
    int LabetoPoolid(std::string_view label);
    int IdinstanceToPoolid(int InstanceId) const;
    bool IsOnPool(int instanceid) const;
    void RecycleGameObject(jl::GameObject* obj);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static jl::Weak<RecyclerManager> _instance;
    static std::vector<RecyclerManager*>
        s_live;  // registries of the loaded scene, in creation order
};

struct ObjectPoolingExtentions {
    static void Recycle(jl::GameObject* go);
    static bool IsOnPool(const jl::GameObject* go);
};

}  // namespace KORA
