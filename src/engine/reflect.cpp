/*
 * Keeps the registry of component types by name and turns JSON into the values of their fields.
 * The Load functions check the JSON's type, then write the value; a mismatch goes to
 * LoadContext::Fail, which does not return, so the code after a check relies on it having passed.
 * PathScope marks the key or index being read while nested loaders run. References to objects are
 * handed to the context with a callback, and bindings filled this way are later called through
 * Invoke.
 */
#include "platform/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/log.h"

namespace jl {
namespace {

// Built on first use, so a type registered while another source file's statics are being
// initialised finds the map ready. std::less<> lets Find look up a string_view without making a
// string.
std::map<std::string, TypeInfo*, std::less<>>& Registry() {
    static std::map<std::string, TypeInfo*, std::less<>> registry;
    return registry;
}

bool IsInteger(const Json& j) { return j.is_number_integer() || j.is_number_unsigned(); }

}  // namespace

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // The type's own fields come before its base's, so a field of the same name in a derived type
    // hides the base one.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
    std::vector<const TypeInfo*> all;
    for (auto& [name, info] : Registry()) all.push_back(info);
    return all;
}

namespace detail {

void RegisterTypeInfo(TypeInfo* info) {
    // emplace keeps the first entry: registering the same TypeInfo again is silent, while a
    // different one under a taken name is logged and left out.
    auto [it, inserted] = Registry().emplace(info->name, info);
    if (!inserted && it->second != info)
        LogError("two component types are registered as '{}'", info->name);
}

std::string ShortTypeName(const char* qualified) {
    std::string_view s(qualified);
    const size_t colon = s.rfind("::");
    return std::string(colon == std::string_view::npos ? s : s.substr(colon + 2));
}

Arg ConvertArg(const Arg& a, int kind) {
    // kind 1 asks for an int, 2 for a float and 4 for a bool. Pairs not handled here, such as a
    // string for an int, come back unchanged.
    switch (kind) {
        case 1:
            // The cast drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
            if (auto f = std::get_if<float>(&a)) return static_cast<int>(*f);
            if (auto b = std::get_if<bool>(&a)) return *b ? 1 : 0;
            break;
        case 2:
            if (auto i = std::get_if<int>(&a)) return static_cast<float>(*i);
            break;
        case 4:
            if (auto i = std::get_if<int>(&a)) return *i != 0;
            break;
        default: break;
    }
    return a;
}

}  // namespace detail

void Binding::Invoke() const {
    // The id is checked before target is touched, because the pointer may outlive its object. With
    // targetId 0 that check is skipped and the target must still exist.
    if (!target || (targetId != 0 && !IsAliveObject(targetId))) return;
    if (!target->destroyed()) target->SendMessage(method, arg);
}

void InvokeAll(const Event& event) {
    for (const Binding& b : event) b.Invoke();
}

// --- codecs ---

void LoadBool(bool& v, const Json& j, LoadContext& c) {
    if (!j.is_boolean()) c.Fail("wrong type: expected a bool, got " + JsonTypeName(j));
    v = j.get<bool>();
}

void LoadInt(int& v, const Json& j, LoadContext& c) {
    if (!IsInteger(j)) c.Fail("wrong type: expected an integer, got " + JsonTypeName(j));
    // Read as 64 bits first, so 3000000000 is refused instead of wrapping to a negative int.
    const int64_t i = j.get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) c.Fail("value out of range for a 32-bit integer");
    v = static_cast<int>(i);
}

void LoadFloat(float& v, const Json& j, LoadContext& c) {
    if (!j.is_number()) c.Fail("wrong type: expected a number, got " + JsonTypeName(j));
    v = j.get<float>();
    // A number too large for a float, such as 1e39, becomes infinite in the conversion and is
    // caught here.
    if (!std::isfinite(v)) c.Fail("value is not a finite number");
}

void CheckLimits(double v, const Limits& l, LoadContext& c) {
    // The comparisons are negated so that NaN, which fails both of them, counts as too low and is
    // refused.
    const bool low = l.minExcluded ? !(v > l.min) : !(v >= l.min);
    if (!low && v <= l.max) return;
    const std::string range =
        l.minExcluded && std::isinf(l.max) ? fmt::format("above {}", l.min)
        : std::isinf(l.max)                 ? fmt::format("at least {}", l.min)
                                            : fmt::format("{} to {}", l.min, l.max);
    c.Fail(fmt::format("value {} is out of range ({})", v, range));
}

void LoadString(std::string& v, const Json& j, LoadContext& c) {
    if (!j.is_string()) c.Fail("wrong type: expected a string, got " + JsonTypeName(j));
    v = j.get<std::string>();
}

void LoadFloats(float* out, int n, const Json& j, LoadContext& c) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        c.Fail("wrong type: expected a list of " + std::to_string(n) + " numbers, got " +
               JsonTypeName(j));
    for (int i = 0; i < n; ++i) {
        PathScope scope(c, std::to_string(i));
        LoadFloat(out[i], j[i], c);
    }
}

void LoadColor(Color& v, const Json& j, LoadContext& c) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // find_first_not_of starts at 1 to step over '#'. With length and digits checked here,
        // byte can call stoi without it throwing.
        const bool ok = s.size() >= 7 && s[0] == '#' && (s.size() == 7 || s.size() == 9) &&
                        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) c.Fail("bad colour '" + s + "': expected #rrggbb or #rrggbbaa");
        auto byte = [&](int at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        // "#ff8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
        v = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        LoadFloats(&v.x, 3, j, c);
        v.w = 1.0f;
        return;
    }
    LoadFloats(&v.x, 4, j, c);
}

void LoadQuat(Quat& v, const Json& j, LoadContext& c) {
    if (j.is_array() && j.size() == 3) {
        Vec3 e;
        LoadFloats(&e.x, 3, j, c);
        v = Euler(e);
        return;
    }
    if (!j.is_array() || j.size() != 4)
        c.Fail("wrong type: expected [x,y,z] Euler angles or an [x,y,z,w] quaternion, got " +
               JsonTypeName(j));
    float q[4];
    LoadFloats(q, 4, j, c);
    // The list holds x, y, z, w but the constructor takes w first. Normalising lets rounded file
    // values still give a unit rotation.
    v = glm::normalize(Quat(q[3], q[0], q[1], q[2]));
}

void LoadEnum(int& v, const std::string_view* names, int count, const Json& j, LoadContext& c) {
    if (!j.is_string()) c.Fail("wrong type: expected a name, got " + JsonTypeName(j));
    const std::string s = j.get<std::string>();
    // v becomes the position in names, so the order of names must match the enum's values.
    for (int i = 0; i < count; ++i)
        if (names[i] == s) {
            v = i;
            return;
        }
    std::string known;
    for (int i = 0; i < count; ++i) known += (i ? ", " : "") + std::string(names[i]);
    c.Fail("unknown name '" + s + "' (known: " + known + ")");
}

void LoadArg(Arg& v, const Json& j, LoadContext& c) {
    if (j.is_null())
        v = std::monostate{};
    else if (j.is_boolean())
        v = j.get<bool>();
    else if (IsInteger(j)) {
        int i = 0;
        LoadInt(i, j, c);
        v = i;
    }
    else if (j.is_number())
        v = j.get<float>();
    else if (j.is_string())
        v = j.get<std::string>();
    else
        c.Fail("wrong type: an argument is a number, bool or string, got " + JsonTypeName(j));
}

void LoadAssetPath(std::string& path, const Json& j, LoadContext& c) {
    if (!j.is_string()) c.Fail("wrong type: expected an asset path, got " + JsonTypeName(j));
    path = j.get<std::string>();
    if (!Assets::IsAssetPath(path))
        c.Fail("'" + Excerpt(path) + "' is not a path inside the assets folder");
}

void LoadReference(const Json& j, LoadContext& ctx, std::function<void(GameObject&)> resolve) {
    if (j.is_null()) return;
    if (!j.is_string() || j.get<std::string>().empty() || j.get<std::string>()[0] != '#')
        ctx.Fail("wrong type: expected a reference \"#id\" or null, got " + JsonTypeName(j));
    // "#door" is passed on as "door"; whatever resolve refers to must stay valid until the context
    // runs it.
    ctx.DeferReference(j.get<std::string>().substr(1), std::move(resolve));
}

[[noreturn]] void FailMissingComponent(LoadContext& c, const GameObject& o, const char* type) {
    int status = 0;
    // With a null buffer __cxa_demangle allocates the result with malloc, hence the free below,
    // after name has copied the text. When it fails, the raw name is shown.
    char* demangled = abi::__cxa_demangle(type, nullptr, nullptr, &status);
    const std::string name = status == 0 && demangled ? demangled : type;
    std::free(demangled);
    c.Fail("dangling reference: object '" + o.name() + "' has no " + name);
    __builtin_unreachable();  // Fail is [[noreturn]], which GCC does not see through a virtual call
}

void LoadStructFields(void* owner, const std::vector<FieldInfo>& fields, const Json& j,
                      LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("wrong type: expected an object, got " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto f = std::find_if(fields.begin(), fields.end(),
                                    [&](const FieldInfo& fi) { return fi.name == it.key(); });
        // Opened before the check for unknown fields, so that error carries the key's path too.
        // Keys missing from the JSON leave their fields as they were.
        PathScope scope(ctx, it.key());
        if (f == fields.end()) ctx.Fail("unknown field '" + it.key() + "'");
        f->load(owner, it.value(), ctx);
    }
}

void LoadBinding(Binding& b, const Json& j, LoadContext& c) {
    if (!j.is_object()) c.Fail("wrong type: expected {\"target\", \"method\", \"arg\"}, got " + JsonTypeName(j));
    // Starts from an empty binding, so omitted keys give defaults and nothing stays from an
    // earlier load.
    b = Binding{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        PathScope scope(c, it.key());
        if (it.key() == "target")
            LoadReference(it.value(), c, [&b](GameObject& o) {
                // b is captured by reference and must stay at its address until the reference is
                // resolved.
                b.target = &o;
                b.targetId = o.GetInstanceID();
            });
        else if (it.key() == "method")
            LoadString(b.method, it.value(), c);
        else if (it.key() == "arg")
            LoadArg(b.arg, it.value(), c);
        else
            c.Fail("unknown field '" + it.key() + "'");
    }
    if (b.method.empty()) c.Fail("a binding needs a \"method\"");
}

}  // namespace jl
