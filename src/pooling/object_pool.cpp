/*
 * Hands out copies of a template by label and takes them back. A spawn goes from the label to a
 * pool's index, pops an idle copy (creating one first when the stack is empty), places, activates
 * and notifies it, then records its instance id; giving back follows that id to the same pool,
 * where the copy is notified, deactivated and pushed. Awake must run first, because it lists the
 * registry in s_live and fills the label map. mCount covers handed-out copies as well as stored
 * ones, and creation stops once it reaches MaxItems.
 */
#include "pooling/object_pool.h"

#include <algorithm>
#include <cctype>

#include "platform/log.h"
#include "platform/reflect.h"

namespace KORA {
namespace {

// Lookups lower-case the label into one reused buffer, so a warm spawn allocates nothing.
const std::string& Lowered(std::string_view label) {
    // The returned reference is overwritten by the next call, so a caller that needs the text for
    // longer must copy it.
    static std::string buffer;
    buffer.assign(label);
    // The cast to unsigned char matters: tolower is undefined for negative values, which non-ASCII
    // bytes give where char is signed.
    for (char& c : buffer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return buffer;
}

// Every IPooled component of the object hears the transition, in component order (a component
// may destroy itself meanwhile: destruction takes effect at the end of the frame).
template <class Call>
void TellPooledParts(const jl::GameObject& go, Call call) {
    const auto& components = go.components();
    // Going by index, with the size read again each round, keeps the loop valid if a notified part
    // adds a component.
    for (size_t i = 0; i < components.size(); ++i)
        if (!components[i]->destroyed())
            if (auto* p = dynamic_cast<IPooled*>(components[i].get())) call(*p);
}

}  // namespace

// --- RecycleBin ---

void RecycleBin::Reflect(jl::StructBuilder<RecycleBin>& b) {
    b.Field("label", &RecycleBin::label)
        .Field("MaxItems", &RecycleBin::MaxItems)
        .Field("Prefab", &RecycleBin::Prefab)
        .Field("PoolParent", &RecycleBin::PoolParent)
        .Field("PreAllocateCount", &RecycleBin::PreAllocateCount);
}

bool RecycleBin::IsIdle(const jl::GameObject* go) const {
    if (!go) return false;
    const int id = go->GetInstanceID();
    // Compares ids rather than pointers, since a new object may reuse the address of a destroyed
    // copy.
    return std::any_of(PooledObjects.begin(), PooledObjects.end(),
                       [id](const Idle& e) { return e.id == id; });
}

void RecycleBin::BindParent() {
    m_parent = PoolParent ? &PoolParent->gameObject() : nullptr;
    // Set even without a parent, so RegisterPrefab doesn't bind again for each copy.
    m_parentBound = true;
}

void RecycleBin::InitPool(jl::Component& component) {
    if (PreAllocateCount > 0) component.StartCoroutine(initPool(&component), "initPool");
}

// One copy per frame, so filling the pools never stalls the first frames of a scene. Every pool
// runs its own copy of this routine side by side; each simply ends when its count is reached.
jl::Routine RecycleBin::initPool(jl::Component* component) {
    // Passes are counted, not copies: with PreAllocateCount 20 and MaxItems 12, and no spawns
    // meanwhile, twelve passes create a copy and the last eight only wait a frame. Copies that
    // Spawn creates during the fill come on top, up to the cap.
    for (int k = 0; k < PreAllocateCount; ++k) {
        RegisterPrefab();
        co_await jl::EndOfFrame();
    }
}

jl::GameObject* RecycleBin::RegisterPrefab() {
    if (mCount >= MaxItems || !Prefab) return nullptr;
    jl::GameObject* copy = jl::Instantiate(*Prefab, jl::Vec3(0), jl::kIdentity);
    // Covers a pool whose first copy is made before anything has bound its parent.
    if (!m_parentBound) BindParent();
    if (jl::GameObject* parent = m_parent.get(); parent && !parent->destroyed())
        copy->transform().SetParent(&parent->transform());
    // Room for every copy there is, so giving one back never grows the list.
    if (PooledObjects.capacity() <= static_cast<size_t>(mCount))
        PooledObjects.reserve(2 * static_cast<size_t>(mCount) + 1);
    // A new copy enters through the same path as a returned one, so its parts hear OnRecycle
    // before their first OnSpawn.
    Recycle(copy);
    ++mCount;
    return copy;
}

jl::GameObject* RecycleBin::Spawn(jl::Vec3 Position, jl::Quat Rotation) {
    if (MaxItems <= 0) return nullptr;
    if (PooledObjects.empty()) RegisterPrefab();
    return GetFromPool(Position, Rotation);
}

jl::GameObject* RecycleBin::GetFromPool(jl::Vec3 pos, jl::Quat rot) {
    while (!PooledObjects.empty()) {
        const Idle top = PooledObjects.back();
        PooledObjects.pop_back();
        jl::GameObject* go = top.object;
        // The id is checked first because the pointer may dangle once the object is gone;
        // destroyed() then catches one whose destruction is still pending this frame.
        if (!jl::IsAliveObject(top.id) || go->destroyed()) {
            --mCount;  // destroyed behind the pool's back: it no longer counts against the cap
            continue;
        }
        // Placed before activation, so the copy doesn't become active at the origin where Recycle
        // left it.
        go->transform().SetPositionAndRotation(pos, rot);
        go->SetActive(true);
        TellPooledParts(*go, [](IPooled& p) { p.OnSpawn(); });
        return go;
    }
    return nullptr;
}

void RecycleBin::Recycle(jl::GameObject* go) {
    // A second push of an idle copy would hand one object to two callers. When the stack is full
    // the object is left as it is, still active and not notified.
    if (!go || IsIdle(go) || static_cast<int>(PooledObjects.size()) >= MaxItems) return;
    TellPooledParts(*go, [](IPooled& p) { p.OnRecycle(); });
    go->SetActive(false);
    go->transform().SetPosition(jl::Vec3(0));
    PooledObjects.push_back({go, go->GetInstanceID()});
}

// Without destroyObjects the copies are only forgotten: they stay in the scene, inactive, and
// still count against the cap. With it, each entry frees its place, even one already destroyed
// elsewhere.
void RecycleBin::ClearRecycleBin(bool destroyObjects) {
    while (!PooledObjects.empty()) {
        const Idle top = PooledObjects.back();
        PooledObjects.pop_back();
        if (!destroyObjects) continue;
        if (jl::IsAliveObject(top.id)) jl::Destroy(top.object);
        --mCount;
    }
}

// --- RecyclerManager ---

jl::Weak<RecyclerManager> RecyclerManager::_instance;
std::vector<RecyclerManager*> RecyclerManager::s_live;

void RecyclerManager::Reflect(jl::TypeBuilder<RecyclerManager>& b) {
    b.Field("Pools", &RecyclerManager::Pools);
}
JL_REGISTER(RecyclerManager)

RecyclerManager* RecyclerManager::Instance() {
    RecyclerManager* cached = _instance.get();
    // Searches again only when the remembered registry is gone or being destroyed; the first
    // active one in creation order wins. While none is found, each call repeats the search and
    // logs the error.
    if (!cached || cached->destroyed()) {
        cached = nullptr;
        for (RecyclerManager* r : s_live)
            if (r->gameObject().activeInHierarchy() && !r->destroyed()) {
                cached = r;
                break;
            }
        _instance = cached;
        if (!cached) jl::LogError("No {} instance found in the scene", StaticType().name);
    }
    return cached;
}

void RecyclerManager::OnDestroy() {
    // s_live holds raw pointers, so a registry has to leave it before its memory is released.
    std::erase(s_live, this);
}

void RecyclerManager::Awake() {
    s_live.push_back(this);
    _instance = nullptr;  // a reloaded scene must find its own registry, not the old one
    const std::string& name = type().name;
    for (int i = 0; i < static_cast<int>(Pools.size()); ++i) {
        RecycleBin& pool = Pools[i];
        if (pool.label.empty()) {
            jl::LogWarning("[{}] Empty label detected, please specify a label for your Pools",
                           name);
            continue;
        }
        // Refers to Lowered's shared buffer; it holds until emplace copies it, as nothing in
        // between lower-cases another label.
        const std::string& key = Lowered(pool.label);
        if (NameToPoolId.count(key)) {
            jl::LogWarning(
                "[{}] Duplicated label detected ({}). Please provide diferent label names in your "
                "pools, duplicated pool will be ignored.",
                name, pool.label);
            continue;
        }
        // The id is the index in Pools, so skipped pools leave gaps instead of shifting later ids.
        NameToPoolId.emplace(key, i);
        pool.BindParent();
        // The routine keeps running on this element of Pools across frames, which is why the
        // vector must not be resized.
        pool.InitPool(*this);
    }
}

jl::GameObject* RecyclerManager::Spawn(std::string_view Label, jl::Vec3 Position,
                                       jl::Quat Rotation) {
    RecyclerManager* registry = Instance();
    return registry ? registry->GetPrefab(Label, Position, Rotation) : nullptr;
}

bool RecyclerManager::HasPool(std::string_view Label) {
    const std::string key = Lowered(Label);
    // Goes through s_live directly, since Instance would log an error when no registry is live.
    for (const RecyclerManager* r : s_live)
        if (!r->destroyed() && r->gameObject().activeInHierarchy() && r->NameToPoolId.count(key))
            return true;
    return false;
}

jl::GameObject* RecyclerManager::GetPrefab(std::string_view PoolLabel, jl::Vec3 Position,
                                           jl::Quat Rotation) {
    const int id = LabetoPoolid(Lowered(PoolLabel));
    if (id < 0) return nullptr;
    jl::GameObject* copy = Pools[id].Spawn(Position, Rotation);
    // A copy spawned before keeps its entry. Preallocated copies are unknown to the map until they
    // are first handed out.
    if (copy) InstanceidToPoolid.try_emplace(copy->GetInstanceID(), id);
    return copy;
}

int RecyclerManager::LabetoPoolid(std::string_view label) {
    const auto it = NameToPoolId.find(Lowered(label));
    if (it != NameToPoolId.end()) return it->second;
    jl::LogError("Trying to get a Pool with label: '{}' That doesn't exists!", label);
    return -1;
}

int RecyclerManager::IdinstanceToPoolid(int InstanceId) const {
    const auto it = InstanceidToPoolid.find(InstanceId);
    return it == InstanceidToPoolid.end() ? -1 : it->second;
}

// Tells whether the object was ever handed out by one of the pools, not whether it is stored now;
// IsIdle answers that.
bool RecyclerManager::IsOnPool(int instanceid) const {
    const int id = IdinstanceToPoolid(instanceid);
    return id >= 0 && id < static_cast<int>(Pools.size());
}

// Null for an object no pool has handed out. The pointer leads into Pools, so it lasts no longer
// than the registry.
RecycleBin* RecyclerManager::GetRecycleBin(const jl::GameObject* obj) {
    RecyclerManager* registry = obj ? Instance() : nullptr;
    if (!registry) return nullptr;
    const int id = registry->IdinstanceToPoolid(obj->GetInstanceID());
    return id >= 0 && id < static_cast<int>(registry->Pools.size()) ? &registry->Pools[id]
                                                                    : nullptr;
}

void RecyclerManager::RecycleGameObject(jl::GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    // Objects that came from elsewhere are ignored and stay active.
    if (IsOnPool(obj->GetInstanceID()))
        Pools[IdinstanceToPoolid(obj->GetInstanceID())].Recycle(obj);
}

// --- ObjectPoolingExtentions ---

void ObjectPoolingExtentions::Recycle(jl::GameObject* go) {
    if (RecyclerManager* registry = RecyclerManager::Instance()) registry->RecycleGameObject(go);
}

bool ObjectPoolingExtentions::IsOnPool(const jl::GameObject* go) {
    // Null is tested first, so asking about no object doesn't log a missing registry.
    RecyclerManager* registry = go ? RecyclerManager::Instance() : nullptr;
    return registry && registry->IsOnPool(go->GetInstanceID());
}

}  // namespace KORA
