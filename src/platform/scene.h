// Scene objects, transforms and components: the engine's object model.
//
// A GameObject owns a Transform and a list of Components. Components receive callbacks in the
// order written down in engine/frame.h. Everything here runs on the main thread.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.h"

namespace jl {

class GameObject;
class Component;
class Collider;
class Prefab;
struct TypeInfo;
class World;

enum class Space { Self, World };

namespace detail {
template <class T>
struct Dispatch;  // runs one type's per-frame callbacks over a list (platform/reflect.h)
bool IsA(const Component& c, const TypeInfo& type);  // the component's type is `type` or derived
// Memory for what comes and goes all the time (components at every pooled spawn, the frames of
// timed routines): a freed block waits for the next request of its size instead of going back
// to the heap. Per thread; the engine's thread makes and frees them.
void* TakeBlock(std::size_t size);
void GiveBlock(void* p, std::size_t size) noexcept;
}  // namespace detail

// ---------------------------------------------------------------------------------------------
class Transform {
public:
    GameObject& gameObject() const { return *m_object; }

    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(Vec3 e) { SetRotation(Euler(e)); }

    Vec3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p);
    Quat localRotation() const { return m_localRotation; }
    void SetLocalRotation(Quat r);
    Vec3 localEulerAngles() const { return EulerAngles(m_localRotation); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Euler(e)); }
    Vec3 localScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    void Translate(Vec3 delta, Space relativeTo = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space relativeTo = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 up = kUp);

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return Inverse(rotation()) * d; }
    Vec3 TransformVector(Vec3 v) const;
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    Transform* parent() const { return m_parent; }
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;  // nullptr when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* Find(std::string_view path) const;  // child by name, or "a/b/c" below this
    bool IsChildOf(const Transform& other) const;  // true for itself too
    Transform& root();

    // Bumped whenever this transform's world pose may have changed (its own or a parent's
    // change). Physics compares it to know when code moved a body. Reading it brings the world
    // pose up to date: a version is only ever seen on a clean transform, so moves of one still
    // dirty need no new number, and marking stops at a subtree already dirty.
    uint32_t version() const {
        UpdateWorld();
        return m_version;
    }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void UpdateWorld() const;

    GameObject* m_object = nullptr;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPosition{0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1};
    uint32_t m_version = 0;
    mutable bool m_dirty = true;
    mutable Mat4 m_world{1};
    mutable Quat m_worldRotation{1, 0, 0, 0};
};

// Argument of an operation called by name (buttons, waypoint actions, SendMessage).
using Arg = std::variant<std::monostate, int, float, std::string, bool>;

// ---------------------------------------------------------------------------------------------
class GameObject {
public:
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object at the root of the current world (or under parent), active.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    int GetInstanceID() const { return m_id; }

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);
    bool destroyed() const { return m_destroyed; }  // marked, goes at the end of the frame
    bool isTemplate() const { return m_template; }  // part of a loaded template, never runs

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // f(T&) for each of them, in the same order, building no list (for code that runs often).
    template <class T, class F>
    void ForEachComponentInChildren(F&& f, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    template <class T>
    T* AddComponent() {
        return static_cast<T*>(AddComponent(T::StaticType()));
    }
    Component* AddComponent(const TypeInfo& type);
    Component* GetComponent(const TypeInfo& type) const;  // exact type or derived
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Calls the named operation on every component of this object that has it; ignored where
    // none has it. Returns how many components received it.
    int SendMessage(std::string_view operation, const Arg& arg = {});

    static GameObject* FindWithTag(std::string_view tag);  // first active object with the tag
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    static GameObject* Find(std::string_view name);  // first active object with the name

private:
    friend class World;
    friend class Component;
    friend class Transform;
    explicit GameObject(World& world, std::string name);
    void CollectComponentsInChildren(const TypeInfo* type, bool includeInactive,
                                     std::vector<Component*>& out) const;

    World& m_world;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    int m_id = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_destroyed = false;
    bool m_template = false;
    bool m_swept = false;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

// ---------------------------------------------------------------------------------------------
// A timed routine: a coroutine that returns Routine and co_awaits NextFrame(), Seconds(t),
// EndOfFrame(), Until(condition) or another Routine. It runs synchronously until its first wait.
class Routine {
public:
    enum class Wait { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, FixedStep };
    struct promise_type {
        Wait wait = Wait::None;
        double resumeAt = 0;
        std::function<bool()> condition;
        std::coroutine_handle<promise_type> inner;  // a nested routine being awaited
        std::coroutine_handle<promise_type> outer;
        int waitFrame = 0;  // frame in which the wait began
        int waitStep = 0;   // physics step in which the wait began
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size) { return detail::TakeBlock(size); }
        static void operator delete(void* p, std::size_t size) noexcept {
            detail::GiveBlock(p, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    Handle Release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine runs it as a nested step of the caller.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle caller);
    void await_resume() const noexcept {}

private:
    Handle m_handle;
};

struct WaitAwaitable {
    Routine::Wait wait;
    double seconds = 0;
    std::function<bool()> condition = {};
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

WaitAwaitable NextFrame();                            // resume in the next frame
WaitAwaitable Seconds(float seconds);                 // game time (scaled)
WaitAwaitable SecondsRealtime(float seconds);         // unscaled time
WaitAwaitable EndOfFrame();                           // after drawing, this frame
WaitAwaitable FixedStep();                            // after the next physics step
WaitAwaitable Until(std::function<bool()> condition);  // checked once per frame

// ---------------------------------------------------------------------------------------------
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const TypeInfo& type() const = 0;

    // Components come and go at every pooled spawn: their memory is kept (detail::TakeBlock).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    GameObject& gameObject() const { return *m_object; }
    Transform& transform() const { return m_object->transform(); }
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return m_enabled && m_object->activeInHierarchy(); }
    bool destroyed() const { return m_destroyed || m_object->destroyed(); }
    int GetInstanceID() const { return m_id; }
    bool CompareTag(std::string_view tag) const { return m_object->CompareTag(tag); }

    template <class T>
    T* GetComponent() const {
        return m_object->GetComponent<T>();
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return m_object->GetComponentInChildren<T>(includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        return m_object->GetComponentInParent<T>();
    }

    // Timed routines belong to this component; they end when its object is deactivated or
    // destroyed (not when only the component is disabled).
    void StartCoroutine(Routine routine, std::string name = {});
    bool StartCoroutine(std::string_view name);  // an operation registered with Routine()
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();
    int RunningCoroutines() const;

    // Delayed calls of operations registered by name.
    void Invoke(std::string_view operation, float delaySeconds);
    void InvokeRepeating(std::string_view operation, float delaySeconds, float repeatSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collider& other) {}
    virtual void OnCollisionExit(Collider& other) {}

private:
    friend class World;
    friend class GameObject;
    friend struct ComponentAccess;
    friend bool detail::IsA(const Component& c, const TypeInfo& type);
    template <class T>
    friend struct detail::Dispatch;
    GameObject* m_object = nullptr;
    const TypeInfo* m_type = nullptr;  // type(), without the virtual call
    int m_id = 0;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_onEnabledCalled = false;
    bool m_destroyed = false;
    bool m_running = false;  // enabled, active in hierarchy, not destroyed
    uint32_t m_callbacks = 0;  // which per-frame callbacks the type overrides
};

// The engine's callbacks for back-ends (physics delivers trigger reports through this).
struct ComponentAccess {
    static void TriggerEnter(Component& c, Collider& o) { c.OnTriggerEnter(o); }
    static void TriggerStay(Component& c, Collider& o) { c.OnTriggerStay(o); }
    static void TriggerExit(Component& c, Collider& o) { c.OnTriggerExit(o); }
    static void CollisionEnter(Component& c, Collider& o) { c.OnCollisionEnter(o); }
    static void CollisionExit(Component& c, Collider& o) { c.OnCollisionExit(o); }
};

// A reference that reads null once its target has been destroyed (swept).
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* target);  // NOLINT: implicit like a pointer
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Weak& o) const { return get() == o.get(); }

private:
    T* m_target = nullptr;
    int m_id = 0;
};

// --- creation and destruction ---
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                        Transform* parent = nullptr);
void Destroy(GameObject* object);  // with its children, at the end of the frame
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);

// True while an object or component with this instance id is alive (not swept).
bool IsAliveObject(int instanceId);
bool IsAliveComponent(int instanceId);

}  // namespace jl

#include "platform/scene_inl.h"
