#include "engine/loader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/world.h"
#include "platform/log.h"
#include "platform/model.h"
#include "platform/reflect.h"

namespace jl {
namespace {

struct LoadFailure {
    std::string message;
};

class FileContext final : public LoadContext {
public:
    explicit FileContext(std::string file) : m_file(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& message) override {
        throw LoadFailure{m_file + ": " + Path() + ": " + message};
    }
    void DeferReference(const std::string& ref, std::function<void(GameObject&)> fn) override {
        m_refs.push_back({ref, std::move(fn), m_path, m_file});
    }
    void PushPath(const std::string& s) override { m_path.push_back(s); }
    void PopPath() override { m_path.pop_back(); }

    void SetFile(std::string file) { m_file = std::move(file); }
    void SwapPath(std::vector<std::string>& other) { m_path.swap(other); }
    const std::string& file() const { return m_file; }
    void AddId(const std::string& id, GameObject& o) {
        if (!m_ids.emplace(id, &o).second) Fail("duplicate id '" + id + "'");
    }
    void ResolveAll() {
        for (auto& r : m_refs) {
            auto it = m_ids.find(r.id);
            m_path = r.path;
            m_file = r.file;
            if (it == m_ids.end()) Fail("dangling reference '#" + r.id + "'");
            r.resolve(*it->second);
        }
        m_refs.clear();
    }

private:
    std::string Path() const {
        std::string p;
        for (const auto& s : m_path) p += "/" + s;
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

    GameObject* Object(const Json& node, Transform* parent) {
        if (!node.is_object()) m_ctx.Fail("wrong type: expected an object, got " + JsonTypeName(node));
        GameObject* o = node.contains("template") ? FromTemplate(node, parent)
                                                  : m_world.NewObject(Name(node), parent);
        m_built.push_back(o);
        Common(*o, node);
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

    GameObject* FromTemplate(const Json& node, Transform* parent) {
        PathScope scope(m_ctx, "template");
        std::string path;
        LoadAssetPath(path, node["template"], m_ctx);
        const Prefab* prefab = Assets::Load<Prefab>(path);
        if (!prefab) m_ctx.Fail("template '" + path + "' could not be loaded");
        GameObject* o = m_world.Clone(prefab->root(), parent);
        if (node.contains("name")) o->SetName(Name(node));
        return o;
    }

    void Common(GameObject& o, const Json& node) {
        static const char* known[] = {"id",    "name",       "tag",      "active",
                                      "layer", "position",   "rotation", "scale",
                                      "components", "children", "template", "override"};
        for (auto it = node.begin(); it != node.end(); ++it)
            if (std::find_if(std::begin(known), std::end(known),
                             [&](const char* k) { return it.key() == k; }) == std::end(known)) {
                PathScope scope(m_ctx, it.key());
                m_ctx.Fail("unknown key '" + it.key() + "' of an object");
            }
        auto field = [&](const char* key, auto& value) {
            auto it = node.find(key);
            if (it == node.end()) return false;
            PathScope scope(m_ctx, key);
            LoadValue(value, *it, m_ctx);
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
        if (field("scale", v)) o.transform().SetLocalScale(v);
        if (auto it = node.find("override"); it != node.end()) Overrides(o, *it);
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

bool ParseText(const std::string& text, const std::string& label, Json& out) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        if (auto p = what.find("]: "); p != std::string::npos) what = what.substr(p + 3);
        LogError("{}: malformed JSON at {}: {}", label, LineColumn(text, e.byte ? e.byte - 1 : 0),
                 what);
        return false;
    }
}

void Includes(Builder& b, FileContext& ctx, const Json& doc, std::vector<GameObject*>& roots,
              std::vector<std::string>& stack);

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
        LoadString(file, (*it)[i], ctx);
        if (std::find(stack.begin(), stack.end(), file) != stack.end())
            ctx.Fail("'" + file + "' includes itself");
        Json inner;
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

bool ReadJsonFile(const std::string& file, Json& out) {
    std::ifstream in(Assets::FilePath(file), std::ios::binary);
    if (!in) {
        LogError("{}: missing file (under {})", file, Assets::Root());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseText(ss.str(), file, out);
}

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

void DiscardBuilt(World& world, const std::vector<GameObject*>& built) {
    for (GameObject* o : built) world.MarkDestroyed(*o);
    world.SweepDestroyed();
}

// Template files: {"object": {...}} built into the templates world, or a model (.glb) whose
// node tree becomes the template.
static std::unique_ptr<Asset> LoadPrefab(const std::string& fullPath) {
    const std::string root = Assets::Root() + "/";
    const std::string label =
        fullPath.rfind(root, 0) == 0 ? fullPath.substr(root.size()) : fullPath;
    constexpr std::string_view kModel = ".glb";
    if (label.size() > kModel.size() && label.ends_with(kModel)) {
        const std::string path = label.substr(0, label.size() - kModel.size());
        const Model* model = Assets::Load<Model>(path);
        return model ? TemplateFromModel(*model, path.substr(path.rfind('/') + 1)) : nullptr;
    }
    std::ifstream in(fullPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Json doc;
    if (!ParseText(ss.str(), label, doc)) return nullptr;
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

static const bool g_prefabLoader = [] {
    Assets::RegisterLoader(typeid(Prefab), {".json", ".glb"}, LoadPrefab);
    return true;
}();

}  // namespace jl
