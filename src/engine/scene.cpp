/*
 * Carries out pose arithmetic, object and component lookups, coroutine waits, and cloning and
 * destruction. A pose setter writes local values and marks the subtree dirty; the next read of a
 * world value rebuilds it from the parents down and caches it. Matters of lifetime, activation and
 * scheduling are checked here and handed to the World. New objects are built first and activated
 * last, so a pose can be set in between. Component memory is recycled through per-thread lists of
 * freed blocks, except in address sanitizer builds.
 */
#include "platform/scene.h"

#include <algorithm>
#include <exception>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/heap.h"
#include "engine/world.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace jl {

// --- Transform ---

// A dirty transform's children are dirty too (a pose is brought up to date parents first), and
// its version has not been seen since it was bumped: there is nothing more to mark.
void Transform::MarkDirty() {
    if (m_dirty) return;
    m_dirty = true;
    // Counts dirty periods, not writes: two SetLocalPosition calls with no world read between them
    // raise it by one.
    ++m_version;
    for (Transform* c : m_children) c->MarkDirty();
}

// Const readers land here, so the cached fields change under const. Asking the parent for its
// matrix climbs to the nearest clean ancestor and cleans each transform on the way back, which
// keeps the rule MarkDirty stops on: no clean transform below a dirty one.
void Transform::UpdateWorld() const {
    if (!m_dirty) return;
    const Mat4 local = TRS(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        m_world = m_parent->localToWorldMatrix() * local;
        // Composed from quaternions rather than taken out of the matrix, which also holds scale
        // and may be sheared. Normalizing keeps rounding errors from growing down a deep chain.
        m_worldRotation = glm::normalize(m_parent->rotation() * m_localRotation);
    } else {
        m_world = local;
        m_worldRotation = m_localRotation;
    }
    m_dirty = false;
}

const Mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return m_world;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// glm matrices are indexed by column, and column 3 holds the translation.
Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
    UpdateWorld();
    return m_worldRotation;
}

void Transform::SetRotation(Quat r) {
    SetLocalRotation(m_parent ? glm::normalize(Inverse(m_parent->rotation()) * r) : r);
}

// Writes both fields directly so that the subtree is marked once, after the pose is complete.
void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    if (m_parent) {
        m_localPosition = m_parent->InverseTransformPoint(p);
        m_localRotation = glm::normalize(Inverse(m_parent->rotation()) * r);
    } else {
        m_localPosition = p;
        m_localRotation = r;
    }
    MarkDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    m_localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(Quat r) {
    m_localRotation = glm::normalize(r);
    MarkDirty();
}

void Transform::SetLocalScale(Vec3 s) {
    m_localScale = s;
    MarkDirty();
}

// Multiplies scales axis by axis and ignores rotation, so it is exact only while the axes line up.
// With a parent scale of (2,1,1) and a child turned 90 degrees about z, it says (2,1,1) although
// the child's own y axis is the one stretched.
Vec3 Transform::lossyScale() const {
    const Vec3 parent = m_parent ? m_parent->lossyScale() : Vec3(1);
    return parent * m_localScale;
}

void Transform::Translate(Vec3 delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vec3 e, Space relativeTo) {
    const Quat q = Euler(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space relativeTo) {
    if (relativeTo == Space::Self)
        SetLocalRotation(m_localRotation * AngleAxis(degrees, axis));
    else
        SetRotation(AngleAxis(degrees, axis) * rotation());
}

// Turns the offset from the point, then adds the point back: half a turn about y around (1,0,0)
// takes (2,0,0) to (0,0,0). The object's own rotation turns by the same amount.
void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = AngleAxis(degrees, axis);
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    const Vec3 d = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // is.
    if (SqrMagnitude(d) > 1e-12f) SetRotation(LookRotation(d, up));
}

Vec3 Transform::TransformPoint(Vec3 p) const { return jl::TransformPoint(localToWorldMatrix(), p); }

Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    return jl::TransformPoint(worldToLocalMatrix(), p);
}

Vec3 Transform::TransformVector(Vec3 v) const {
    return jl::TransformVector(localToWorldMatrix(), v);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Starts at the new parent itself, so parenting to oneself is refused too. A cycle would make
    // root() and the climb in UpdateWorld endless.
    for (const Transform* p = parent; p; p = p->m_parent)
        if (p == this) {
            LogWarning("cannot parent '{}' under its own child", m_object->name());
            return;
        }
    // Must be read before the link changes: a dirty pose, and lossyScale in any case, would
    // otherwise be computed through the new parent.
    const Vec3 pos = position();
    const Quat rot = rotation();
    const Vec3 scale = lossyScale();
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        m_localPosition = parent ? parent->InverseTransformPoint(pos) : pos;
        m_localRotation = parent ? glm::normalize(Inverse(parent->rotation()) * rot) : rot;
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        // Divides by the size of the parent's scale and puts its sign back: a world scale of 6
        // under a parent of -2 gives 6 / 2 * -1 = -3. An axis on which the parent's scale is 0
        // gets 0, since the sign is 0, instead of infinity.
        m_localScale = scale / glm::max(glm::abs(ps), Vec3(1e-6f)) * glm::sign(ps);
    }
    // Reading position() above left this transform clean, so the mark takes effect and reaches the
    // children, also when the local values were kept.
    MarkDirty();
    // Whether an object is active in the hierarchy depends on its ancestors, which have just
    // changed.
    m_object->m_world.RefreshActive(*m_object);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_children[index];
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    const auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts the siblings without this one, as it is taken out first: moving A in A B C to 2
// gives B C A, and so does 99. A root has no sibling list and is left alone.
void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    std::erase(s, this);
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, const_cast<Transform*>(this));
}

// Matches direct children only, one path part per level. Among children of the same name the
// search goes on to the next when the rest of the path fails, so "arm/hand" finds the hand under a
// second arm. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (Transform* c : m_children) {
        if (c->m_object->name() != head) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

// --- GameObject ---

GameObject::GameObject(World& world, std::string name) : m_world(world), m_name(std::move(name)) {
    m_transform.m_object = this;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& w = World::Current();
    GameObject* o = w.NewObject(std::move(name), parent);
    w.Activate(*o);
    return o;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_world.RefreshActive(*this);
}

// Returns null if the World makes no component. On an inactive object the component is returned
// without its Awake having run.
Component* GameObject::AddComponent(const TypeInfo& type) {
    Component* c = m_world.NewComponent(*this, type);
    if (!c || !m_activeInHierarchy) return c;
    // Set before the call, so that code reached from Awake already sees the component as awoken.
    c->m_awoken = true;
    c->Awake();
    // Awake may have deactivated the object, disabled the component or had it enabled already, so
    // everything is tested again.
    if (m_activeInHierarchy && c->m_enabled && !c->m_onEnabledCalled) m_world.RefreshEnabled(*c);
    return c;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (const auto& c : m_components)
        if (!c->destroyed() && detail::IsA(*c, type)) return c.get();
    return nullptr;
}

// Climbs the base chain, so asking for a base type finds a derived component. Types are compared
// by address, which needs a single TypeInfo object per type.
bool detail::IsA(const Component& c, const TypeInfo& type) {
    for (const TypeInfo* t = c.m_type; t; t = t->base)
        if (t == &type) return true;
    return false;
}

int GameObject::SendMessage(std::string_view operation, const Arg& arg) {
    int n = 0;
    // An index with the size read on each pass, because a called method may add components and so
    // invalidate an iterator.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (c->destroyed()) continue;
        if (const MethodInfo* m = c->type().FindMethod(operation)) {
            m->call(*c, arg);
            ++n;
        }
    }
    return n;
}

// Gives the first match in the World's order, or null. Inactive and destroyed objects are passed
// over.
GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* o : World::Current().objects())
        if (o->m_activeInHierarchy && !o->m_destroyed && o->m_tag == tag) return o;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* o : World::Current().objects())
        if (o->m_activeInHierarchy && !o->m_destroyed && o->m_tag == tag) out.push_back(o);
    return out;
}

GameObject* GameObject::Find(std::string_view name) {
    for (GameObject* o : World::Current().objects())
        if (o->m_activeInHierarchy && !o->m_destroyed && o->m_name == name) return o;
    return nullptr;
}

// --- Component ---

namespace {

#if !defined(JL_ADDRESS_SANITIZER)
// Freed blocks by size (in steps of 16 bytes), each block holding the next.
constexpr std::size_t kBlockStep = 16;
constexpr std::size_t kPooledSizes = 256;  // blocks up to 4 KiB are kept
// The link lives inside the freed block itself; the 16-byte step leaves room for it.
struct FreeBlock {
    FreeBlock* next;
};
// One set of lists per thread, so no lock is needed. A block freed on another thread joins that
// thread's list.
thread_local FreeBlock* g_freeBlocks[kPooledSizes] = {};

// Rounds up: 16 bytes are class 1, 17 are class 2, and 40 give 55 / 16 = 3. The largest pooled
// class is 255, or 4080 bytes.
std::size_t SizeClass(std::size_t size) { return (size + kBlockStep - 1) / kBlockStep; }
#endif

}  // namespace

#if defined(JL_ADDRESS_SANITIZER)
// The sanitizer sees every block come and go, so it still catches a use after destruction.
void* detail::TakeBlock(std::size_t size) { return ::operator new(size); }
void detail::GiveBlock(void* p, std::size_t) noexcept { ::operator delete(p); }
#else
void* detail::TakeBlock(std::size_t size) {
    const std::size_t k = SizeClass(size);
    if (k < kPooledSizes && g_freeBlocks[k]) {
        FreeBlock* b = g_freeBlocks[k];
        g_freeBlocks[k] = b->next;
        return b;
    }
    // Allocates the full class size, since the block may later serve any size of its class: one
    // made for 40 bytes has 48 and can be reused for 45.
    return ::operator new(k < kPooledSizes ? k * kBlockStep : size);
}

// The size must be the one the block was taken with, or it lands in the wrong list. Pooled blocks
// are not returned to the heap here; the last one given is the first reused.
void detail::GiveBlock(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t k = SizeClass(size);
    if (k >= kPooledSizes) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_freeBlocks[k];
    g_freeBlocks[k] = b;
}
#endif

void* Component::operator new(std::size_t size) { return detail::TakeBlock(size); }
void Component::operator delete(void* p, std::size_t size) noexcept { detail::GiveBlock(p, size); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    // Written before the refresh, so the World sees the new state.
    m_enabled = enabled;
    m_object->m_world.RefreshEnabled(*this);
    if (!enabled) m_running = false;
}

void Component::StartCoroutine(Routine routine, std::string name) {
    m_object->m_world.StartRoutine(*this, std::move(routine), std::move(name));
}

// Only a method registered with a routine maker can be started by name. The name goes along with
// the routine, as StopCoroutine selects by it.
bool Component::StartCoroutine(std::string_view name) {
    const MethodInfo* m = type().FindMethod(name);
    if (!m || !m->routine) {
        LogWarning("Coroutine '{}' couldn't be started: {} has no such routine", name,
                   type().name);
        return false;
    }
    m_object->m_world.StartRoutine(*this, m->routine(*this), std::string(name));
    return true;
}

void Component::StopCoroutine(std::string_view name) { m_object->m_world.StopRoutines(*this, name); }
void Component::StopAllCoroutines() { m_object->m_world.StopRoutines(*this, ""); }
int Component::RunningCoroutines() const { return m_object->m_world.CountRoutines(*this); }

void Component::Invoke(std::string_view operation, float delay) {
    m_object->m_world.AddInvoke(*this, operation, delay, 0);
}
void Component::InvokeRepeating(std::string_view operation, float delay, float repeat) {
    m_object->m_world.AddInvoke(*this, operation, delay, repeat);
}
void Component::CancelInvoke() { m_object->m_world.CancelInvokes(*this, ""); }
void Component::CancelInvoke(std::string_view op) { m_object->m_world.CancelInvokes(*this, op); }
bool Component::IsInvoking() const { return m_object->m_world.HasInvoke(*this, ""); }
bool Component::IsInvoking(std::string_view op) const {
    return m_object->m_world.HasInvoke(*this, op);
}

// --- Routine ---

void Routine::promise_type::unhandled_exception() {
    // Rethrown only to reach the message. Nothing leaves this function, so the failed coroutine
    // goes on to its final suspend point and the code that resumed it does not see the exception.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        LogError("a timed routine failed: {}", e.what());
    } catch (...) {
        LogError("a timed routine failed");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        // Emptying the source leaves one owner, so the frame is destroyed once.
        m_handle = std::exchange(o.m_handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// Runs when one routine awaits another: the two promises are linked, and the caller has no wait of
// its own meanwhile. Clearing m_handle last gives up ownership; otherwise the awaited Routine's
// destructor would destroy a frame that is still linked.
void Routine::await_suspend(Handle caller) {
    caller.promise().wait = Wait::None;
    caller.promise().inner = m_handle;
    m_handle.promise().outer = caller;
    m_handle = {};
}

// Records what a wait is measured against: the frame and step at which it began and, for timed
// waits, an absolute time. Seconds(1.5) at time 10 resumes at 11.5. The realtime kind uses the
// unscaled clock, so time scaling does not stretch it.
void WaitAwaitable::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = wait;
    p.waitFrame = Time::frameCount();
    p.waitStep = Clock::Current().stepCount();
    p.condition = std::move(condition);
    if (wait == Routine::Wait::Seconds) p.resumeAt = Time::timeAsDouble() + seconds;
    if (wait == Routine::Wait::SecondsRealtime)
        p.resumeAt = Clock::Current().unscaledTimeAsDouble() + seconds;
}

WaitAwaitable NextFrame() { return {Routine::Wait::NextFrame}; }
WaitAwaitable Seconds(float s) { return {Routine::Wait::Seconds, s}; }
WaitAwaitable SecondsRealtime(float s) { return {Routine::Wait::SecondsRealtime, s}; }
WaitAwaitable EndOfFrame() { return {Routine::Wait::EndOfFrame}; }
WaitAwaitable FixedStep() { return {Routine::Wait::FixedStep}; }
// The condition is kept until the wait ends, so whatever it captures by reference must live that
// long.
WaitAwaitable Until(std::function<bool()> c) { return {Routine::Wait::Until, 0, std::move(c)}; }

// --- creation and destruction ---

namespace {
GameObject* Place(GameObject* o, Vec3 position, Quat rotation) {
    o->transform().SetPositionAndRotation(position, rotation);
    return o;
}
}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    World& w = World::Current();
    GameObject* copy = w.Clone(original, parent);
    w.Activate(*copy);
    return copy;
}

GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent) {
    World& w = World::Current();
    // The pose is set between cloning and activation, so code run by the activation finds the copy
    // in its final place.
    GameObject* copy = Place(w.Clone(original, parent), position, rotation);
    w.Activate(*copy);
    return copy;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    return Instantiate(prefab.root(), parent);
}

GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
    return Instantiate(prefab.root(), position, rotation, parent);
}

// Only marks the object, and ignores null and templates. Lookups skip marked objects that are
// still listed.
void Destroy(GameObject* object) {
    if (object && !object->isTemplate()) World::Current().MarkDestroyed(*object);
}

void Destroy(Component* component) {
    if (component && !component->gameObject().isTemplate())
        World::Current().MarkDestroyed(*component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) World::Current().KeepOnLoad(*object);
}

// Takes an id because a pointer to a destroyed object could not be tested.
bool IsAliveObject(int id) { return World::Current().FindAlive(id) != nullptr; }
bool IsAliveComponent(int id) { return World::Current().IsAliveComponent(id); }

Prefab::~Prefab() = default;

}  // namespace jl
