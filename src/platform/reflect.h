// Component reflection: each component type declares its public fields and operations once, in
// its static Reflect(TypeBuilder<T>&). That declaration loads scene files, copies objects when a
// template is instantiated, and calls operations by name (buttons, waypoints, SendMessage).
//
//   void Lamp::Reflect(jl::TypeBuilder<Lamp>& b) {
//       b.Field("Speed", &Lamp::Speed).Field("Target", &Lamp::Target);
//       b.Method("TombolLampu", &Lamp::TombolLampu).Routine("Blink", &Lamp::Blink);
//   }
//   JL_REGISTER(Lamp)
//
// Field values in scene files: numbers, bools, strings, [x,y,z] vectors, [r,g,b,a] or "#rrggbb"
// colours, [x,y,z] Euler angles or [x,y,z,w] quaternions, enums by name, lists, "#id" references
// to objects and components of the same scene, and asset paths for asset pointers.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/assets.h"
#include "platform/scene.h"

namespace jl {

using Json = nlohmann::json;

// While loading: where in which file we are, deferred references, and failure.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Codecs call this as a plain statement and read the JSON right after it, so an implementation
    // must leave by throwing. The vector codec, for one, goes on to j.size() as if j were surely a
    // list.
    [[noreturn]] virtual void Fail(const std::string& message) = 0;
    // Resolves "#id" once every object of the file exists; resolve(nullptr) never happens: a
    // dangling id fails the load.
    virtual void DeferReference(const std::string& ref,
                                std::function<void(GameObject&)> resolve) = 0;
    // Calls must pair up with PopPath; going through PathScope keeps them paired when a nested
    // load throws. The list codecs push the element's index as text, so the third element gets the
    // segment "2".
    virtual void PushPath(const std::string& segment) = 0;
    virtual void PopPath() = 0;
    // "file: /json/path", for lines that are logged without failing the load.
    virtual std::string Where() const = 0;
};

// While instantiating: maps originals inside the copied subtree to their copies.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    // The GameObject and Binding codecs hand over their pointer unchecked, so an implementation
    // has to accept null here. The component codec tests for null before it calls the other
    // overload.
    virtual GameObject* Map(GameObject* original) const = 0;  // unchanged when outside
    virtual Component* Map(Component* original) const = 0;
};

// Keeps a reference to the context, which has to outlive the scope. The destructor pops the
// segment during unwinding too.
struct PathScope {
    PathScope(LoadContext& ctx, const std::string& seg) : ctx(ctx) { ctx.PushPath(seg); }
    ~PathScope() { ctx.PopPath(); }
    LoadContext& ctx;
};

std::string JsonTypeName(const Json& j);

// Enum names for scene files: JL_ENUM_NAMES(CameraKind, "Follow", "Orbit") maps 0, 1, ….
template <class E>
struct EnumNames;
// The position in the list is the enum's number, so the enumerators must run 0, 1, 2, … without
// gaps and in the same order. It specialises jl::EnumNames by its qualified name and therefore
// belongs at global scope, with E fully qualified.
#define JL_ENUM_NAMES(E, ...)                                         \
    template <>                                                       \
    struct jl::EnumNames<E> {                                         \
        static constexpr std::string_view names[] = {__VA_ARGS__};   \
    };

// An operation bound in a scene file: {"target": "#id", "method": "Name", "arg": 1}.
// Invoking calls the operation on every component of the target that has it.
struct Binding {
    GameObject* target = nullptr;
    int targetId = 0;  // the target's instance id: a destroyed target is skipped, not read
    std::string method;
    Arg arg;
    void Invoke() const;
};
using Event = std::vector<Binding>;
void InvokeAll(const Event& event);

// ---------------------------------------------------------------------------------------------
// Codecs: how one field type loads from JSON and copies into a clone.
template <class V, class = void>
struct Codec {
    // The condition depends on V, so it fires only when a field of an unsupported type is really
    // used, not when the header is read.
    static_assert(sizeof(V) == 0, "no codec for this field type");
};

template <class V>
void LoadValue(V& v, const Json& j, LoadContext& ctx) {
    Codec<V>::Load(v, j, ctx);
}
// A codec without a Copy falls back to assignment. That suits numbers, strings and asset pointers,
// which original and clone then share. Types that point at scene objects need a Copy, or the clone
// would keep pointing into the original.
template <class V>
void CopyValue(const V& src, V& dst, const CloneContext& ctx) {
    if constexpr (requires { Codec<V>::Copy(src, dst, ctx); })
        Codec<V>::Copy(src, dst, ctx);
    else
        dst = src;
}

void LoadBool(bool& v, const Json& j, LoadContext& ctx);
void LoadInt(int& v, const Json& j, LoadContext& ctx);
void LoadFloat(float& v, const Json& j, LoadContext& ctx);
void LoadString(std::string& v, const Json& j, LoadContext& ctx);
void LoadFloats(float* out, int n, const Json& j, LoadContext& ctx);
void LoadColor(Color& v, const Json& j, LoadContext& ctx);
void LoadQuat(Quat& v, const Json& j, LoadContext& ctx);
void LoadEnum(int& v, const std::string_view* names, int count, const Json& j, LoadContext& ctx);
void LoadArg(Arg& v, const Json& j, LoadContext& ctx);
void LoadAssetPath(std::string& path, const Json& j, LoadContext& ctx);

template <>
struct Codec<bool> {
    static void Load(bool& v, const Json& j, LoadContext& c) { LoadBool(v, j, c); }
};
template <>
struct Codec<int> {
    static void Load(int& v, const Json& j, LoadContext& c) { LoadInt(v, j, c); }
};
template <>
struct Codec<float> {
    static void Load(float& v, const Json& j, LoadContext& c) { LoadFloat(v, j, c); }
};
template <>
struct Codec<std::string> {
    static void Load(std::string& v, const Json& j, LoadContext& c) { LoadString(v, j, c); }
};
template <>
struct Codec<Vec2> {
    // Writes through &v.x as an array of floats, so the vector's components must lie next to each
    // other in order; the Vec3 codec relies on the same.
    static void Load(Vec2& v, const Json& j, LoadContext& c) { LoadFloats(&v.x, 2, j, c); }
};
template <>
struct Codec<Vec3> {
    static void Load(Vec3& v, const Json& j, LoadContext& c) { LoadFloats(&v.x, 3, j, c); }
};
template <>
struct Codec<Vec4> {  // also Color
    static void Load(Vec4& v, const Json& j, LoadContext& c) { LoadColor(v, j, c); }
};
template <>
struct Codec<Quat> {
    static void Load(Quat& v, const Json& j, LoadContext& c) { LoadQuat(v, j, c); }
};
template <>
struct Codec<Arg> {
    static void Load(Arg& v, const Json& j, LoadContext& c) { LoadArg(v, j, c); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(E& v, const Json& j, LoadContext& c) {
        // LoadEnum works on a plain int and a name table, which keeps the parsing out of the
        // template. The int starts as the field's present value and is cast back afterwards.
        int i = static_cast<int>(v);
        constexpr auto& names = EnumNames<E>::names;
        LoadEnum(i, names, static_cast<int>(std::size(names)), j, c);
        v = static_cast<E>(i);
    }
};

// Flags and numbers another thread reads or writes (the advert plugin's events).
template <class V>
struct Codec<std::atomic<V>> {
    // Codecs fill a plain V&, so the value passes through a local and other threads see either the
    // old value or the finished one. V must have a codec that completes at once: a deferred
    // reference would be resolved into the local after it is gone.
    static void Load(std::atomic<V>& v, const Json& j, LoadContext& c) {
        V plain = v;
        LoadValue(plain, j, c);
        v = plain;
    }
    // Atomics can't be copy-assigned, so the fallback in CopyValue would not compile for them.
    static void Copy(const std::atomic<V>& s, std::atomic<V>& d, const CloneContext&) {
        d = s.load();
    }
};

template <class V>
struct Codec<std::vector<V>> {
    static void Load(std::vector<V>& v, const Json& j, LoadContext& c) {
        if (!j.is_array()) c.Fail("wrong type: expected a list, got " + JsonTypeName(j));
        // The list gets its final size before any element loads. Reference codecs keep the address
        // of v[i] until all objects of the file exist, so growing the list element by element
        // would leave them writing to freed memory. For the same reason the list must not be
        // resized before the references are resolved.
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(c, std::to_string(i));
            LoadValue(v[i], j[i], c);
        }
    }
    static void Copy(const std::vector<V>& s, std::vector<V>& d, const CloneContext& c) {
        // Copies element by element instead of assigning the whole list, so that references held
        // in it are mapped to the clone's own objects. Elements left over in a longer destination
        // are dropped.
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) CopyValue(s[i], d[i], c);
    }
};

template <class V, size_t N>
struct Codec<std::array<V, N>> {
    static void Load(std::array<V, N>& v, const Json& j, LoadContext& c) {
        // The length must match exactly: a shorter list is refused, not filled up with the
        // defaults.
        if (!j.is_array() || j.size() != N)
            c.Fail("wrong type: expected a list of " + std::to_string(N) + ", got " +
                   JsonTypeName(j));
        for (size_t i = 0; i < N; ++i) {
            PathScope scope(c, std::to_string(i));
            LoadValue(v[i], j[i], c);
        }
    }
    static void Copy(const std::array<V, N>& s, std::array<V, N>& d, const CloneContext& c) {
        for (size_t i = 0; i < N; ++i) CopyValue(s[i], d[i], c);
    }
};

void LoadBinding(Binding& b, const Json& j, LoadContext& c);
template <>
struct Codec<Binding> {
    static void Load(Binding& b, const Json& j, LoadContext& c) { LoadBinding(b, j, c); }
    static void Copy(const Binding& s, Binding& d, const CloneContext& c) {
        // The plain assignment brings over the method and argument and has to come first, since it
        // also writes the original's target and id. Both are then replaced: the id is taken from
        // the mapped object, because a copy has an instance id of its own, and is 0 without a
        // target.
        d = s;
        d.target = c.Map(s.target);
        d.targetId = d.target ? d.target->GetInstanceID() : 0;
    }
};

// References to objects of the same scene: "#id" (null allowed).
void LoadReference(const Json& j, LoadContext& ctx, std::function<void(GameObject&)> resolve);

template <>
struct Codec<GameObject*> {
    static void Load(GameObject*& v, const Json& j, LoadContext& c) {
        // Cleared first, so the field holds null, not an old pointer, until the reference is
        // resolved. The callback keeps the address of the field itself, so the object that owns
        // the field must not move or die before then.
        v = nullptr;
        LoadReference(j, c, [&v](GameObject& o) { v = &o; });
    }
    static void Copy(GameObject* const& s, GameObject*& d, const CloneContext& c) { d = c.Map(s); }
};

template <>
struct Codec<Transform*> {
    static void Load(Transform*& v, const Json& j, LoadContext& c) {
        v = nullptr;
        LoadReference(j, c, [&v](GameObject& o) { v = &o.transform(); });
    }
    static void Copy(Transform* const& s, Transform*& d, const CloneContext& c) {
        // Mapped by way of its object: the copy's transform is fetched from the copied object, and
        // a transform outside the copied subtree comes back as itself.
        GameObject* o = s ? c.Map(&s->gameObject()) : nullptr;
        d = o ? &o->transform() : nullptr;
    }
};

[[noreturn]] void FailMissingComponent(LoadContext& c, const GameObject& o, const char* type);

template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void Load(T*& v, const Json& j, LoadContext& c) {
        v = nullptr;
        // The component is looked up when the reference is resolved, not when the field is read,
        // as the target may come later in the file. An object without a T fails the load instead
        // of leaving null. The callback holds the context by reference, so the context must live
        // until all references are resolved.
        LoadReference(j, c, [&v, &c](GameObject& o) {
            v = o.GetComponent<T>();
            if (!v) FailMissingComponent(c, o, typeid(T).name());
        });
    }
    static void Copy(T* const& s, T*& d, const CloneContext& c) {
        // Map knows only the Component base, so the pointer is cast up for the call and
        // ComponentCast brings the result back to T.
        d = s ? ComponentCast<T>(c.Map(static_cast<Component*>(s))) : nullptr;
    }
};

// Asset pointers load by path: "Livery/Livery-7". A missing asset logs one line and stays null.
template <class T>
struct Codec<T*, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static void Load(T*& v, const Json& j, LoadContext& c) {
        v = nullptr;
        if (j.is_null()) return;
        std::string path;
        LoadAssetPath(path, j, c);
        v = Assets::Load<T>(path, c.Where());
    }
};

// Plain structs with static void Reflect(StructBuilder<S>&) load and copy field by field.
template <class S>
class StructBuilder;
// Only declared here, because the body needs FieldInfo and StructFields from further down. The
// requires clause asks for a Reflect that accepts a StructBuilder<S>&, so a class whose Reflect
// takes a TypeBuilder is not matched.
template <class S>
struct Codec<S, std::enable_if_t<std::is_class_v<S> &&
                                 requires(StructBuilder<S>& b) { S::Reflect(b); }>>;

// The numbers a field accepts (each number of a vector field); one outside is refused at load
// with the field named. Declared with the field: .Field("mass", &Rigidbody::mass, Above(0)).
struct Limits {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool minExcluded = false;
};
// Above(0) sets minExcluded, so 0 itself is outside the range, while AtLeast(0) leaves it inside.
// There is no such flag for the upper end.
constexpr Limits Above(double min) { return {min, std::numeric_limits<double>::infinity(), true}; }
constexpr Limits AtLeast(double min) { return {min, std::numeric_limits<double>::infinity(), false}; }
constexpr Limits Within(double min, double max) { return {min, max, false}; }

void CheckLimits(double value, const Limits& limits, LoadContext& ctx);
template <class V>
void CheckValueLimits(const V& v, const Limits& limits, LoadContext& ctx) {
    // Anything that is not a plain number must offer a static length() and indexing, as the vector
    // types do. Limits on a string or list field therefore fail to compile.
    if constexpr (std::is_arithmetic_v<V>) {
        CheckLimits(static_cast<double>(v), limits, ctx);
    } else {
        for (int i = 0; i < V::length(); ++i) CheckLimits(static_cast<double>(v[i]), limits, ctx);
    }
}

// ---------------------------------------------------------------------------------------------
struct FieldInfo {
    std::string name;
    // The owner must be the address of the very class that declared the field, since the builder
    // casts the void* straight to that class. For a component, get it from the cast of the
    // TypeInfo whose list holds this field; a Component* passed as it is may be a different
    // address.
    std::function<void(void* owner, const Json&, LoadContext&)> load;
    std::function<void(const void* src, void* dst, const CloneContext&)> copy;
};

struct MethodInfo {
    std::string name;
    // For a routine, call creates the coroutine and starts it on the component, while routine only
    // creates it and returns it to the caller. For ordinary operations routine is empty, so test
    // it before use.
    std::function<void(Component&, const Arg&)> call;
    std::function<Routine(Component&)> routine;  // set for routines started by name
};

// One type's per-frame callback (Update, FixedUpdate or LateUpdate) called on each running
// component of a list of that exact type: a direct, inlined call in a tight loop.
using RunCallbacks = void (*)(Component* const* list, size_t count);

struct TypeInfo {
    std::string name;
    // Null for types derived directly from Component, which is where a walk up the bases ends. The
    // fields and methods below are the type's own; inherited ones are found through this pointer.
    const TypeInfo* base = nullptr;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract types
    void* (*cast)(Component*) = nullptr;               // Component* to this type's address
    uint32_t callbacks = 0;
    RunCallbacks runUpdate = nullptr, runFixedUpdate = nullptr, runLateUpdate = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view name) const;    // own, then bases
    const MethodInfo* FindMethod(std::string_view name) const;  // own, then bases
    bool IsA(const TypeInfo& other) const;
    static const TypeInfo* Find(std::string_view name);  // registered type by name
    static std::vector<const TypeInfo*> All();
};

namespace detail {
Arg ConvertArg(const Arg& a, int kind);  // 0 none 1 int 2 float 3 string 4 bool
void RegisterTypeInfo(TypeInfo* info);
std::string ShortTypeName(const char* qualified);
template <class A>
constexpr int ArgKind() {
    using D = std::decay_t<A>;
    // The type is decayed first, so a const std::string& parameter gives 3 just like a
    // std::string. The numbers must agree with the kinds of ConvertArg. Any other type yields -1,
    // which the static_assert in TypeBuilder::Method turns into a compile error.
    if constexpr (std::is_same_v<D, int>) return 1;
    if constexpr (std::is_same_v<D, float>) return 2;
    if constexpr (std::is_same_v<D, std::string>) return 3;
    if constexpr (std::is_same_v<D, bool>) return 4;
    return -1;
}
template <class D>
D ArgAs(const Arg& a) {
    // If the argument holds another type, the operation still runs, with 0, false or an empty
    // string.
    if (const D* v = std::get_if<D>(&a)) return *v;
    return D{};
}
}  // namespace detail

template <class O>
class FieldsBuilder {
public:
    explicit FieldsBuilder(std::vector<FieldInfo>& out) : m_out(out) {}
    template <class V>
    FieldsBuilder& Field(std::string name, V O::*member) {
        m_out.push_back(FieldInfo{
            std::move(name),
            [member](void* o, const Json& j, LoadContext& c) {
                // Only the pointer to member is captured, so one entry serves every object of type
                // O; the object arrives with each call.
                LoadValue(static_cast<O*>(o)->*member, j, c);
            },
            [member](const void* s, void* d, const CloneContext& c) {
                CopyValue(static_cast<const O*>(s)->*member, static_cast<O*>(d)->*member, c);
            }});
        return *this;
    }
    template <class V>
    FieldsBuilder& Field(std::string name, V O::*member, Limits limits) {
        // Registers the field the usual way to get its copy function, then replaces just the
        // loader of the entry it has added. Limits are thus checked when loading and not when
        // cloning. The check runs after the value has been stored in the field.
        Field(std::move(name), member);
        m_out.back().load = [member, limits](void* o, const Json& j, LoadContext& c) {
            V& v = static_cast<O*>(o)->*member;
            LoadValue(v, j, c);
            CheckValueLimits(v, limits, c);
        };
        return *this;
    }

private:
    std::vector<FieldInfo>& m_out;
};

template <class S>
class StructBuilder : public FieldsBuilder<S> {
public:
    using FieldsBuilder<S>::FieldsBuilder;
};

template <class S>
const std::vector<FieldInfo>& StructFields() {
    // Built once, on first use, and kept for the rest of the program, so callers may hold on to
    // the reference. Nested structs are looked up when a field is loaded or copied, not while this
    // list is being built.
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        StructBuilder<S> b(f);
        S::Reflect(b);
        return f;
    }();
    return fields;
}

void LoadStructFields(void* owner, const std::vector<FieldInfo>& fields, const Json& j,
                      LoadContext& ctx);

template <class S>
struct Codec<S, std::enable_if_t<std::is_class_v<S> &&
                                 requires(StructBuilder<S>& b) { S::Reflect(b); }>> {
    static void Load(S& v, const Json& j, LoadContext& c) { LoadStructFields(&v, StructFields<S>(), j, c); }
    static void Copy(const S& s, S& d, const CloneContext& c) {
        // The assignment also carries members that Reflect doesn't declare. The declared ones are
        // then copied again through their codecs, which redirects references into the clone. S
        // must be copy-assignable, so a struct with an atomic member can't be used as it is.
        d = s;
        for (const FieldInfo& f : StructFields<S>()) f.copy(&s, &d, c);
    }
};

template <class T>
class TypeBuilder : public FieldsBuilder<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldsBuilder<T>(info.fields), m_info(info) {}

    // Hides the base's Field only to return a TypeBuilder&; with the base's return type a chain
    // could not go on to Method or Routine.
    template <class R>
    TypeBuilder& Field(std::string name, R T::*member) {
        FieldsBuilder<T>::Field(std::move(name), member);
        return *this;
    }
    template <class R>
    TypeBuilder& Field(std::string name, R T::*member, Limits limits) {
        FieldsBuilder<T>::Field(std::move(name), member, limits);
        return *this;
    }

    // The argument from the scene file is ignored. The component passed in must really be a T or
    // derived from it, as the static_cast doesn't check.
    TypeBuilder& Method(std::string name, void (T::*fn)()) {
        m_info.methods.push_back(
            {std::move(name), [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }, {}});
        return *this;
    }
    template <class A>
    TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
        constexpr int kind = detail::ArgKind<A>();
        static_assert(kind > 0, "operations take no argument, or an int, float, string or bool");
        using D = std::decay_t<A>;
        // The argument is converted to the parameter's kind at each call. For an operation taking
        // const std::string&, D is std::string and kind is 3; the temporary that ArgAs returns
        // lives until the operation returns, so the reference holds during the call but must not
        // be kept.
        m_info.methods.push_back({std::move(name),
                                  [fn](Component& c, const Arg& a) {
                                      (static_cast<T&>(c).*fn)(
                                          detail::ArgAs<D>(detail::ConvertArg(a, kind)));
                                  },
                                  {}});
        return *this;
    }
    // Stores two closures over the same member function: the first starts the coroutine on the
    // component, the second leaves starting it to the caller.
    TypeBuilder& Routine(std::string name, jl::Routine (T::*fn)()) {
        m_info.methods.push_back(
            {std::move(name),
             [fn](Component& c, const Arg&) { c.StartCoroutine((static_cast<T&>(c).*fn)()); },
             [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

namespace detail {
inline constexpr uint32_t kCbUpdate = 1, kCbFixedUpdate = 2, kCbLateUpdate = 4;

template <class U, class F, class L>
constexpr uint32_t Callbacks() {
    using Base = void (Component::*)();
    // If no class below Component overrides a callback, &T::Update has the type of Component's own
    // member and the bit stays 0. An override inherited from a class in between changes the type
    // and counts as well. A type with Update and LateUpdate gives 1 | 4 = 5.
    return (std::is_same_v<U, Base> ? 0 : kCbUpdate) |
           (std::is_same_v<F, Base> ? 0 : kCbFixedUpdate) |
           (std::is_same_v<L, Base> ? 0 : kCbLateUpdate);
}

template <class T>
struct Dispatch {
    // The qualified call T::Update() bypasses virtual dispatch, so the list may hold only
    // components of exactly type T; a derived class's override would be skipped. m_running is read
    // just before each call, so a component whose flag an earlier callback cleared is left out in
    // the same pass.
    static void Update(Component* const* list, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (list[i]->m_running) static_cast<T*>(list[i])->T::Update();
    }
    static void FixedUpdate(Component* const* list, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (list[i]->m_running) static_cast<T*>(list[i])->T::FixedUpdate();
    }
    static void LateUpdate(Component* const* list, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (list[i]->m_running) static_cast<T*>(list[i])->T::LateUpdate();
    }
};

template <class T>
const TypeInfo& MakeType(const char* qualifiedName) {
    // One record per type, built on the first call. Asking for the base's StaticType() builds the
    // base's record first when necessary, so the order in which source files register their types
    // doesn't matter.
    static TypeInfo info = [&] {
        TypeInfo t;
        t.name = ShortTypeName(qualifiedName);
        if constexpr (!std::is_same_v<typename T::Super, Component>)
            t.base = &T::Super::StaticType();
        if constexpr (!std::is_abstract_v<T>)
            t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        t.cast = [](Component* c) -> void* { return static_cast<T*>(c); };
        t.callbacks = T::JlCallbacks();
        static_assert(alignof(T) <= alignof(std::max_align_t),
                      "components come from the engine's blocks, aligned for any plain type");
        // Abstract types keep null here, as they do for create: no object has exactly that type.
        if constexpr (!std::is_abstract_v<T>) {
            t.runUpdate = &Dispatch<T>::Update;
            t.runFixedUpdate = &Dispatch<T>::FixedUpdate;
            t.runLateUpdate = &Dispatch<T>::LateUpdate;
        }
        TypeBuilder<T> b(t);
        T::Reflect(b);
        return t;
    }();
    return info;
}

struct Registrar {
    // The cast is legal because the record in MakeType is not itself const; only the reference to
    // it is.
    explicit Registrar(const TypeInfo& info) { RegisterTypeInfo(const_cast<TypeInfo*>(&info)); }
};
}  // namespace detail

#define JL_CONCAT_(a, b) a##b
// The extra level lets __COUNTER__ expand to its number before the names are pasted together.
#define JL_CONCAT(a, b) JL_CONCAT_(a, b)
// Belongs in one source file per type, at namespace scope, because it defines member functions
// that are not inline. JlCallbacks is a member so that it may name the callbacks even where T
// declares them protected. The static registrar enters the type during start-up, without any call
// from other code.
#define JL_REGISTER(T)                                                                        \
    uint32_t T::JlCallbacks() {                                                               \
        return ::jl::detail::Callbacks<decltype(&T::Update), decltype(&T::FixedUpdate),       \
                                       decltype(&T::LateUpdate)>();                           \
    }                                                                                         \
    const ::jl::TypeInfo& T::StaticType() { return ::jl::detail::MakeType<T>(#T); }          \
    static const ::jl::detail::Registrar JL_CONCAT(jl_registrar_, __COUNTER__){T::StaticType()};

}  // namespace jl
