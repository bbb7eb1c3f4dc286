/*
 * Builds GameObjects from JSON text for scenes and templates. Each entry function pairs a
 * FileContext, which tracks file, path, ids and open references, with a Builder, which walks the
 * nodes and creates objects in a World. References are only noted on the way and resolved after
 * the whole document, includes too, so an id may be used before it is defined. Bad content throws
 * a LoadFailure through the walk; the entry function catches it, logs one line and discards the
 * objects the Builder recorded. A template named by an object is fetched through Assets::Load and
 * is built with a context of its own.
 */
#include "engine/loader.h"

#include <map>
#include <algorithm>
#include <cstdint>

#include "engine/world.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/reflect.h"

namespace jl {
namespace {

// Thrown by FileContext::Fail and caught in BuildFromJson and TemplateFromText, so it does not
// leave this code.
struct LoadFailure {
    std::string message;
};

// Knows where the walk is in the document and keeps what spans the whole build. One context serves
// a file and all its includes, so ids are shared among them and references can cross files; a
// template file has its own.
class FileContext final : public LoadContext {
public:
    explicit FileContext(std::string file) : m_file(std::move(file)) {}

    // Callers count on this not returning: the code after a check uses the value without testing
    // again. The message is put together before unwinding starts, while the path is still the
    // failing one.
    [[noreturn]] void Fail(const std::string& message) override {
        throw LoadFailure{m_file + ": " + Path() + ": " + message};
    }
    // Saves the path and file with the reference, because by the time ResolveAll finds an id
    // missing the walk has moved on.
    void DeferReference(const std::string& ref, std::function<void(GameObject&)> fn) override {
        m_refs.push_back({ref, std::move(fn), m_path, m_file});
    }
    void PushPath(const std::string& s) override { m_path.push_back(s); }
    void PopPath() override { m_path.pop_back(); }
    std::string Where() const override { return m_file + ": " + Path(); }

    void SetFile(std::string file) { m_file = std::move(file); }
    void SwapPath(std::vector<std::string>& other) { m_path.swap(other); }
    const std::string& file() const { return m_file; }
    void AddId(const std::string& id, GameObject& o) {
        if (!m_ids.emplace(id, &o).second) Fail("duplicate id '" + id + "'");
    }
    // Call it once the whole document is built. A resolver must not defer further references, as
    // that would grow m_refs while it is being walked.
    void ResolveAll() {
        for (auto& r : m_refs) {
            auto it = m_ids.find(r.id);
            // Restored before the check so that Fail names the place where the reference was
            // written.
            m_path = r.path;
            m_file = r.file;
            if (it == m_ids.end()) Fail("dangling reference '#" + r.id + "'");
            r.resolve(*it->second);
        }
        m_refs.clear();
    }

private:
    // A deep path keeps its first and last steps, so the line stays readable.
    std::string Path() const {
        // Paths of up to 18 steps are shown whole. With 20, steps 0 to 5 are followed by "/..."
        // and i jumps to 14, so steps 14 to 19 close the line.
        constexpr size_t kEnds = 6;
        std::string p;
        for (size_t i = 0; i < m_path.size(); ++i) {
            if (m_path.size() > 3 * kEnds && i == kEnds) {
                p += "/...";
                i = m_path.size() - kEnds;
            }
            p += "/" + m_path[i];
        }
        return p.empty() ? "/" : p;
    }
    struct Ref {
        std::string id;
        std::function<void(GameObject&)> resolve;
        std::vector<std::string> path;
        std::string file;
    };
    std::string m_file;
    std::vector<std::string> m_path;
    std::vector<Ref> m_refs;
    std::map<std::string, GameObject*> m_ids;
};

// Looks each key up among the reflected fields of the component's own type and then its bases, so
// a derived field hides a base one of the same name. A key that none of them has is an error,
// which catches misspellings.
void LoadComponentFields(Component& c, const Json& node, LoadContext& ctx) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (it.key() == "type" || it.key() == "enabled") continue;
        PathScope scope(ctx, it.key());
        bool found = false;
        for (const TypeInfo* t = &c.type(); t && !found; t = t->base)
            for (const FieldInfo& f : t->fields)
                if (f.name == it.key()) {
                    f.load(t->cast(&c), it.value(), ctx);
                    found = true;
                    break;
                }
        if (!found) ctx.Fail("unknown field '" + it.key() + "' of " + c.type().name);
    }
}

// Levels from t up to its root, t included. Null gives 0, so an object without a parent ends up at
// level 1.
int Depth(const Transform* t) {
    int depth = 0;
    for (; t; t = t->parent()) ++depth;
    return depth;
}

// Levels of the tree under t, t's own included.
int Height(const Transform& t) {
    int below = 0;
    for (int i = 0; i < t.childCount(); ++i) below = std::max(below, Height(*t.GetChild(i)));
    return below + 1;
}

// The templates being loaded, outermost first: one that is met again contains itself.
std::vector<std::string>& TemplatesLoading() {
    // Static rather than part of a context, because each nested template is loaded with a new
    // FileContext that knows nothing of the outer ones.
    static std::vector<std::string> loading;
    return loading;
}

class Builder {
public:
    Builder(World& world, FileContext& ctx) : m_world(world), m_ctx(ctx) {}

    void Objects(const Json& list, Transform* parent, std::vector<GameObject*>* roots) {
        if (!list.is_array()) m_ctx.Fail("wrong type: expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i) {
            PathScope scope(m_ctx, std::to_string(i));
            GameObject* o = Object(list[i], parent);
            if (roots) roots->push_back(o);
        }
    }

    // The order matters: the base object comes first, as a template copy or a new one, then the
    // node's own keys change it, then components are added and children built under it. So a node
    // with a template can both change the copy and add to it.
    GameObject* Object(const Json& node, Transform* parent) {
        if (!node.is_object()) m_ctx.Fail("wrong type: expected an object, got " + JsonTypeName(node));
        if (Depth(parent) >= kMaxObjectDepth)
            m_ctx.Fail(fmt::format("children nested deeper than {} levels", kMaxObjectDepth));
        GameObject* o = node.contains("template") ? FromTemplate(node, parent)
                                                  : m_world.NewObject(Name(node), parent);
        // Recorded before the keys below can fail, so that DiscardBuilt reaches the object even
        // when it is half loaded.
        m_built.push_back(o);
        Common(*o, node);
        if (auto it = node.find("parent"); it != node.end()) Reparent(*o, *it, parent);
        if (auto it = node.find("components"); it != node.end()) {
            PathScope scope(m_ctx, "components");
            if (!it->is_array()) m_ctx.Fail("wrong type: expected a list of components");
            for (size_t i = 0; i < it->size(); ++i) {
                PathScope s(m_ctx, std::to_string(i));
                AddComponent(*o, (*it)[i]);
            }
        }
        if (auto it = node.find("children"); it != node.end()) {
            PathScope scope(m_ctx, "children");
            Objects(*it, &o->transform(), nullptr);
        }
        return o;
    }

    std::vector<GameObject*> m_built;

private:
    std::string Name(const Json& node) {
        auto it = node.find("name");
        if (it == node.end()) return "GameObject";
        PathScope scope(m_ctx, "name");
        std::string name;
        LoadString(name, *it, m_ctx);
        return name;
    }

    // Copies the template's root under parent. The loading list spans the Load call, so a template
    // that needs itself finds its own path there: with a and b loading, asking for a reports "a >
    // b > a".
    GameObject* FromTemplate(const Json& node, Transform* parent) {
        PathScope scope(m_ctx, "template");
        std::string path;
        LoadAssetPath(path, node["template"], m_ctx);
        std::vector<std::string>& loading = TemplatesLoading();
        if (std::find(loading.begin(), loading.end(), path) != loading.end()) {
            std::string chain;
            for (const std::string& t : loading) chain += t + " > ";
            m_ctx.Fail("template '" + path + "' contains itself (" + chain + path + ")");
        }
        if (loading.size() >= static_cast<size_t>(kMaxObjectDepth))
            m_ctx.Fail(fmt::format("templates nested deeper than {} levels", kMaxObjectDepth));
        loading.push_back(path);
        const Prefab* prefab = Assets::Load<Prefab>(path, m_ctx.Where());
        // Bad template content does not throw through Load: TemplateFromText catches its own
        // failure and returns null, so push and pop stay paired.
        loading.pop_back();
        if (!prefab) m_ctx.Fail("template '" + path + "' could not be loaded");
        // The copy brings a whole tree: under a parent at level 2, a template of 3 levels reaches
        // level 5.
        if (Depth(parent) + Height(prefab->root().transform()) > kMaxObjectDepth)
            m_ctx.Fail(fmt::format("children nested deeper than {} levels (with the template's)",
                                   kMaxObjectDepth));
        GameObject* o = m_world.Clone(prefab->root(), parent);
        if (node.contains("name")) o->SetName(Name(node));
        return o;
    }

    // Applies the keys that objects have in common. Only keys present in the node are applied, so
    // a template copy keeps its other values.
    void Common(GameObject& o, const Json& node) {
        // Includes the keys that Object, FromTemplate and Reparent handle, or they would be
        // refused here as unknown.
        static const char* known[] = {"id",       "name",       "tag",      "active",
                                      "layer",    "position",   "rotation", "scale",
                                      "components", "children", "template", "override",
                                      "parent"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (std::find_if(std::begin(known), std::end(known),
                             [&](const char* k) { return it.key() == k; }) == std::end(known)) {
                PathScope scope(m_ctx, it.key());
                m_ctx.Fail("unknown key '" + it.key() + "' of an object");
            }
        // Returns false for a missing key and leaves value alone. limits matter only for Vec3
        // values; the other types compile without the check.
        auto field = [&](const char* key, auto& value, Limits limits = {}) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            PathScope scope(m_ctx, key);
            LoadValue(value, *it, m_ctx);
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, Vec3>)
                CheckValueLimits(value, limits, m_ctx);
            return true;
        };
        std::string s;
        if (field("id", s)) m_ctx.AddId(s, o);
        if (field("tag", s)) o.SetTag(s);
        bool active = true;
        if (field("active", active)) World::SetActiveSelfWhileBuilding(o, active);
        int layer = 0;
        if (field("layer", layer)) o.SetLayer(layer);
        Vec3 v;
        Quat q;
        if (field("position", v)) o.transform().SetLocalPosition(v);
        if (field("rotation", q)) o.transform().SetLocalRotation(q);
        // A zero scale cannot be undone (no inverse), a negative one turns shapes inside out.
        if (field("scale", v, Above(0))) o.transform().SetLocalScale(v);
        // This runs before Object adds the node's own components, so overrides meet only those the
        // object arrived with.
        if (auto it = node.find("override"); it != node.end()) Overrides(o, *it);
    }

    // "parent": "#id" puts an object at the top of a file under an object of another file of
    // the scene (a feature's HUD controls in the HUD's canvas), as its last child, keeping its
    // local position, rotation and scale.
    void Reparent(GameObject& o, const Json& ref, Transform* parent) {
        PathScope scope(m_ctx, "parent");
        if (parent) m_ctx.Fail("\"parent\" belongs to objects at the top of a file");
        std::string id;
        LoadString(id, ref, m_ctx);
        if (id.size() < 2 || id[0] != '#') m_ctx.Fail("expected a reference \"#id\"");
        // The target may be in a file that is built later, so the move waits for ResolveAll. o is
        // captured by reference and must live until then; the entry functions discard objects only
        // after a failure, when no resolver runs any more.
        m_ctx.DeferReference(id.substr(1), [&o](GameObject& target) {
            o.transform().SetParent(&target.transform(), false);
        });
    }

    void Overrides(GameObject& o, const Json& node) {
        PathScope scope(m_ctx, "override");
        if (!node.is_object()) m_ctx.Fail("wrong type: expected {\"Component\": {fields}}");
        for (auto it = node.begin(); it != node.end(); ++it) {
            PathScope s(m_ctx, it.key());
            const TypeInfo* type = TypeInfo::Find(it.key());
            if (!type) m_ctx.Fail("unknown component '" + it.key() + "'");
            Component* c = o.GetComponent(*type);
            if (!c) m_ctx.Fail("the template has no " + it.key() + " on its root");
            if (!it.value().is_object()) m_ctx.Fail("wrong type: expected an object of fields");
            LoadComponentFields(*c, it.value(), m_ctx);
        }
    }

    void AddComponent(GameObject& o, const Json& node) {
        if (!node.is_object()) m_ctx.Fail("wrong type: expected a component object");
        auto t = node.find("type");
        // The string test has to come before get, which throws a JSON exception on other types;
        // the entry functions catch only LoadFailure.
        if (t == node.end() || !t->is_string()) m_ctx.Fail("a component needs a \"type\" name");
        const TypeInfo* type = TypeInfo::Find(t->get<std::string>());
        if (!type) {
            PathScope scope(m_ctx, "type");
            m_ctx.Fail("unknown component '" + t->get<std::string>() + "'");
        }
        if (!type->create) m_ctx.Fail("component '" + type->name + "' is abstract");
        Component* c = m_world.NewComponent(o, *type);
        if (auto e = node.find("enabled"); e != node.end()) {
            PathScope scope(m_ctx, "enabled");
            bool enabled = true;
            LoadBool(enabled, *e, m_ctx);
            if (!enabled) c->SetEnabled(false);
        }
        LoadComponentFields(*c, node, m_ctx);
    }

    World& m_world;
    FileContext& m_ctx;
};

std::string LineColumn(const std::string& text, size_t byte) {
    int line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The parser keeps its own stack, but walking and copying a document recurses: a deeper one is
// refused before it is parsed. Returns the byte that opens one level too many, or npos.
size_t TooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string. Brackets
            // inside strings are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// The library's message without its "[json.exception...]" prefix.
std::string Reason(const Json::exception& e) {
    std::string what = e.what();
    if (auto p = what.find("]: "); p != std::string::npos) return what.substr(p + 3);
    if (auto p = what.find("] "); p != std::string::npos) return what.substr(p + 2);
    return what;
}

bool ParseText(const std::string& text, const std::string& label, Json& out) {
    if (const size_t at = TooDeep(text); at != std::string::npos) {
        LogError("{}: malformed JSON at {}: lists and objects nested deeper than {} levels", label,
                 LineColumn(text, at), kMaxJsonDepth);
        return false;
    }
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // The library counts byte from 1 and uses 0 for no position, while LineColumn wants an
        // offset from 0.
        LogError("{}: malformed JSON at {}: {}", label, LineColumn(text, e.byte ? e.byte - 1 : 0),
                 Excerpt(Reason(e)));
        return false;
    } catch (const Json::exception& e) {  // a number too large for a double, with no position
        LogError("{}: malformed JSON: {}", label, Excerpt(Reason(e)));
        return false;
    }
}

void Includes(Builder& b, FileContext& ctx, const Json& doc, std::vector<GameObject*>& roots,
              std::vector<std::string>& stack);

// Unknown keys are refused before anything is built. Included files are built before the
// document's own objects, so their roots come first in the list.
void Document(Builder& b, FileContext& ctx, const Json& doc, std::vector<GameObject*>& roots,
              std::vector<std::string>& stack) {
    if (!doc.is_object()) ctx.Fail("wrong type: a scene file holds an object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "include" && it.key() != "objects") {
            PathScope scope(ctx, it.key());
            ctx.Fail("unknown key '" + it.key() + "' of a scene file");
        }
    Includes(b, ctx, doc, roots, stack);
    if (auto it = doc.find("objects"); it != doc.end()) {
        PathScope scope(ctx, "objects");
        b.Objects(*it, nullptr, &roots);
    }
}

void Includes(Builder& b, FileContext& ctx, const Json& doc, std::vector<GameObject*>& roots,
              std::vector<std::string>& stack) {
    auto it = doc.find("include");
    if (it == doc.end()) return;
    PathScope scope(ctx, "include");
    if (!it->is_array()) ctx.Fail("wrong type: expected a list of file names");
    for (size_t i = 0; i < it->size(); ++i) {
        PathScope s(ctx, std::to_string(i));
        std::string file;
        LoadAssetPath(file, (*it)[i], ctx);
        // stack holds the files now open, outermost first, so only a cycle is refused. A file
        // listed twice side by side is built twice, though an id in it then fails as a duplicate.
        if (std::find(stack.begin(), stack.end(), file) != stack.end())
            ctx.Fail("'" + file + "' includes itself");
        if (stack.size() >= static_cast<size_t>(kMaxObjectDepth))
            ctx.Fail(fmt::format("includes nested deeper than {} levels", kMaxObjectDepth));
        Json inner;
        // ReadJsonFile has already logged why; this adds the place of the include.
        if (!ReadJsonFile(file, inner)) ctx.Fail("included file '" + file + "' is unreadable");
        // The included file's errors name that file and paths from its own root; the outer
        // file and path come back however the inner one ends (a failure unwinds through here).
        struct Enter {
            FileContext& ctx;
            std::vector<std::string>& stack;
            std::string outerFile;
            std::vector<std::string> outerPath;
            Enter(FileContext& c, std::vector<std::string>& s, const std::string& file)
                : ctx(c), stack(s), outerFile(c.file()) {
                // outerPath is still empty here, so the swap both saves the outer path and starts
                // the inner file at its root.
                ctx.SwapPath(outerPath);
                ctx.SetFile(file);
                stack.push_back(file);
            }
            ~Enter() {
                ctx.SwapPath(outerPath);
                ctx.SetFile(outerFile);
                stack.pop_back();
            }
        } enter(ctx, stack, file);
        Document(b, ctx, inner, roots, stack);
    }
}

}  // namespace

namespace {

bool WithinLimit(const std::string& file, size_t size) {
    if (size <= kMaxSceneFileBytes) return true;
    LogError("{}: too large ({} bytes; a scene or template file holds at most {} MiB)", file, size,
             kMaxSceneFileBytes >> 20);
    return false;
}

// The whole packaged file, or false after one line naming it.
bool ReadText(const std::string& file, std::string& text) {
    std::string why;
    std::optional<std::string> bytes = Assets::Read(file, Assets::kMaxFileBytes, &why);
    if (!bytes) {
        if (Assets::Exists(file))
            LogError("{}: {}", file, why);
        else
            LogError("{}: missing file (under {})", file, Assets::Root());
        return false;
    }
    if (!WithinLimit(file, bytes->size())) return false;
    text = std::move(*bytes);
    return true;
}

}  // namespace

bool ReadJsonFile(const std::string& file, Json& out) {
    if (!Assets::IsAssetPath(file)) {
        LogError("'{}' is not a path inside the assets folder", Excerpt(file));
        return false;
    }
    std::string text;
    return ReadText(file, text) && ParseText(text, file, out);
}

// All or nothing: on failure the recorded objects, those of included files too, are discarded and
// roots comes back empty. label names the document in messages and opens the include stack, so a
// file that includes itself is found at its first include.
bool BuildFromJson(World& world, const Json& doc, const std::string& label,
                   std::vector<GameObject*>& roots) {
    FileContext ctx(label);
    Builder b(world, ctx);
    std::vector<std::string> stack{label};
    try {
        Document(b, ctx, doc, roots, stack);
        ctx.ResolveAll();
        return true;
    } catch (const LoadFailure& f) {
        LogError("{}", f.message);
        DiscardBuilt(world, b.m_built);
        roots.clear();
        return false;
    }
}

bool BuildFromText(World& world, const std::string& text, const std::string& label,
                   std::vector<GameObject*>& roots) {
    Json doc;
    if (!ParseText(text, label, doc)) return false;
    return BuildFromJson(world, doc, label, roots);
}

bool BuildFromFile(World& world, const std::string& file, std::vector<GameObject*>& roots) {
    Json doc;
    if (!ReadJsonFile(file, doc)) return false;
    return BuildFromJson(world, doc, file, roots);
}

// Marks every object before the one sweep. Parents and children are both in the list, so sweeping
// in between could leave later pointers dangling. The pointers in built must not be used
// afterwards.
void DiscardBuilt(World& world, const std::vector<GameObject*>& built) {
    for (GameObject* o : built) world.MarkDestroyed(*o);
    world.SweepDestroyed();
}

// Template files: {"object": {...}} built into the templates world, or a model (.glb) whose
// node tree becomes the template.
static std::unique_ptr<Asset> LoadPrefab(const AssetFile& file) {
    const std::string& label = file.name;
    constexpr std::string_view kModel = ".glb";
    if (label.size() > kModel.size() && label.ends_with(kModel)) {
        // "models/tree.glb" asks for the model "models/tree" and names the template "tree".
        // Without a slash rfind gives npos, and adding 1 wraps to 0, which keeps the whole path.
        const std::string path = label.substr(0, label.size() - kModel.size());
        const Model* model = Assets::Load<Model>(path);
        return model ? TemplateFromModel(*model, path.substr(path.rfind('/') + 1)) : nullptr;
    }
    if (!WithinLimit(label, file.bytes.size())) return nullptr;
    return TemplateFromText(file.bytes, label);
}

// Builds the one object of a template file in the templates world and wraps it in a Prefab, whose
// root FromTemplate clones. Bad content is logged, the recorded objects are discarded and the
// result is null.
std::unique_ptr<Prefab> TemplateFromText(const std::string& text, const std::string& label) {
    Json doc;
    if (!ParseText(text, label, doc)) return nullptr;
    World& world = World::Templates();
    FileContext ctx(label);
    Builder b(world, ctx);
    try {
        if (!doc.is_object() || !doc.contains("object"))
            ctx.Fail("a template file holds {\"object\": {...}}");
        PathScope scope(ctx, "object");
        GameObject* o = b.Object(doc["object"], nullptr);
        ctx.ResolveAll();
        return std::make_unique<Prefab>(o);
    } catch (const LoadFailure& f) {
        LogError("{}", f.message);
        DiscardBuilt(world, b.m_built);
        return nullptr;
    }
}

// The variable exists for its initialiser, which registers the loader as the program starts;
// nothing reads the value.
static const bool g_prefabLoader = [] {
    Assets::RegisterLoader(typeid(Prefab), {".json", ".glb"}, LoadPrefab);
    return true;
}();

}  // namespace jl
