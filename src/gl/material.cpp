// Materials: properties by name and the material file loader.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace jl {
namespace {

// Sets a property, making a key only the first time (a material animated every frame
// allocates nothing).
template <class Map, class Value>
void Put(Map& map, std::string_view name, const Value& value) {
    auto it = map.find(name);
    if (it == map.end())
        map.emplace(std::string(name), value);
    else
        it->second = value;
}

}  // namespace

// "_Color" is kept in its own field and never enters the colors map, so GetColor, GetVector and
// HasProperty have to test for the same name first. The version goes up at every call, even when
// the value is unchanged.
void Material::SetColor(std::string_view name, Color c) {
    if (name == "_Color")
        color = c;
    else
        Put(colors, name, c);
    ++version;
}

// An unset colour reads as all zeros, alpha included. Only the colors map is searched, so a name
// stored by SetVector is not found here, while GetVector does look in both maps.
Color Material::GetColor(std::string_view name) const {
    if (name == "_Color") return color;
    auto it = colors.find(name);
    return it == colors.end() ? Color(0) : it->second;
}

void Material::SetTexture(std::string_view name, Texture* t) {
    if (name == "_MainTex")
        mainTexture = t;
    else
        Put(textures, name, t);
    ++version;
}

// Null means either that the name was never set or that it was set to null; HasProperty tells the
// two apart for names in the map.
Texture* Material::GetTexture(std::string_view name) const {
    if (name == "_MainTex") return mainTexture;
    auto it = textures.find(name);
    return it == textures.end() ? nullptr : it->second;
}

// "_MainTex_ST" packs two fields into one vector: (2, 3, 0.5, 0) sets the scale to (2, 3) and the
// offset to (0.5, 0). GetVector packs them again in the same order.
void Material::SetVector(std::string_view name, Vec4 v) {
    if (name == "_MainTex_ST") {
        mainTextureScale = {v.x, v.y};
        mainTextureOffset = {v.z, v.w};
    } else if (name == "_Color") {
        color = v;
    } else {
        Put(vectors, name, v);
    }
    ++version;
}

Vec4 Material::GetVector(std::string_view name) const {
    if (name == "_MainTex_ST") return {mainTextureScale, mainTextureOffset};
    if (name == "_Color") return color;
    auto it = vectors.find(name);
    // Vectors are searched before colours, so when both maps hold the name, the vector wins.
    if (it != vectors.end()) return it->second;
    auto c = colors.find(name);  // colours and vectors share names, as in shaders
    return c == colors.end() ? Vec4(0) : c->second;
}

void Material::SetFloat(std::string_view name, float f) {
    Put(floats, name, f);
    ++version;
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

// The three built-in names are fields, so they count as present on every material, even when
// mainTexture is null. A map entry also counts whatever its value, a null texture included.
bool Material::HasProperty(std::string_view name) const {
    return name == "_Color" || name == "_MainTex" || name == "_MainTex_ST" || colors.count(name) ||
           textures.count(name) || vectors.count(name) || floats.count(name);
}

void Material::EnableKeyword(const std::string& k) {
    if (!IsKeywordEnabled(k)) keywords.push_back(k);
    ++version;
}

void Material::DisableKeyword(const std::string& k) {
    // Removes every copy of the keyword. FromJson appends names without checking for repeats, so a
    // file can list one twice.
    std::erase(keywords, k);
    ++version;
}

bool Material::IsKeywordEnabled(std::string_view k) const {
    return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}

// Textures are held by pointer, so the clone draws with the same Texture objects as the original.
std::unique_ptr<Material> Material::Clone() const {
    return std::make_unique<Material>(*this);
}

// --- material files ---
namespace {

// Carries a content error from any depth of the readers up to LoadMaterialFile, which adds the
// file's name and logs it. It never leaves this file's loader.
struct BadMaterial {
    std::string message;
};

[[noreturn]] void Bad(const std::string& message) {
    throw BadMaterial{message};
}

// Accepts a hex string or a list of 2 to 4 numbers. A shorter list keeps the rest of def: [1, 0.5]
// with def (0, 0, 0, 1) gives (1, 0.5, 0, 1).
Vec4 ReadVec4(const Json& j, const std::string& key, Vec4 def) {
    if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
        const std::string s = j.get<std::string>();
        // The length and digit checks come first so that std::stoi below cannot throw on bad text.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // Starting from ones leaves alpha at 1 for the six-digit form: "#ff8000" becomes (1,
            // 0.502, 0, 1).
            Vec4 c(1);
            for (size_t i = 0; i + 1 < s.size(); i += 2)
                c[static_cast<int>(i / 2)] =
                    static_cast<float>(std::stoi(s.substr(1 + i, 2), nullptr, 16)) / 255.0f;
            return c;
        }
        Bad("\"" + key + "\" is not a colour \"#rrggbb\"");
    }
    if (!j.is_array() || j.size() < 2 || j.size() > 4) Bad("\"" + key + "\" needs 2 to 4 numbers");
    Vec4 v = def;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) Bad("\"" + key + "\" holds a value that is not a number");
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    return v;
}

Texture* ReadTexture(const Json& j, const std::string& key) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) Bad("\"" + key + "\" is not a texture path");
    return Assets::Load<Texture>(j.get<std::string>());  // a missing one logs and stays empty
}

template <class F>
void ForEach(const Json& doc, const char* key, F f) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_object()) Bad(std::string("\"") + key + "\" is not an object of properties");
    for (auto p = it->begin(); p != it->end(); ++p) f(p.key(), p.value());
}

bool ReadBool(const Json& j, const char* key) {
    if (!j.is_boolean()) Bad(std::string("\"") + key + "\" is not true or false");
    return j.get<bool>();
}

// Built in two passes: the fixed keys first, then the four property groups. Any Bad call unwinds
// through here and drops the half-built material, so a file loads whole or not at all.
std::unique_ptr<Material> FromJson(const Json& doc) {
    if (!doc.is_object()) Bad("a material file holds an object");
    auto m = std::make_unique<Material>();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        if (k == "shader") {
            if (!v.is_string()) Bad("\"shader\" is not a name");
            m->shader = v.get<std::string>();
        } else if (k == "color") {
            m->color = ReadVec4(v, k, Vec4(1));
        } else if (k == "mainTexture") {
            m->mainTexture = ReadTexture(v, k);
        } else if (k == "mainTextureScale") {
            // Read as a Vec4 and cut to two components, so a third or fourth number is accepted
            // and ignored.
            m->mainTextureScale = Vec2(ReadVec4(v, k, Vec4(1)));
        } else if (k == "mainTextureOffset") {
            m->mainTextureOffset = Vec2(ReadVec4(v, k, Vec4(0)));
        } else if (k == "transparent") {
            m->transparent = ReadBool(v, "transparent");
        } else if (k == "doubleSided") {
            m->doubleSided = ReadBool(v, "doubleSided");
        } else if (k == "keywords") {
            if (!v.is_array()) Bad("\"keywords\" is not a list of names");
            for (const Json& w : v) {
                if (!w.is_string()) Bad("\"keywords\" holds something that is not a name");
                m->keywords.push_back(w.get<std::string>());
            }
        } else if (k != "colors" && k != "textures" && k != "vectors" && k != "floats") {
            // Refusing unknown keys makes a misspelt one an error. A new top-level key needs a
            // branch above, or a place in this list if it is a group.
            Bad("unknown key \"" + k + "\"");
        }
    }
    // The groups go through the setters, so built-in names work inside them. As they run after the
    // fixed keys, "_Color" here replaces "color", and "_Color" under "vectors" replaces both,
    // wherever they stand in the file.
    ForEach(doc, "colors", [&](const std::string& n, const Json& v) {
        m->SetColor(n, ReadVec4(v, n, Vec4(0, 0, 0, 1)));
    });
    ForEach(doc, "textures",
            [&](const std::string& n, const Json& v) { m->SetTexture(n, ReadTexture(v, n)); });
    ForEach(doc, "vectors",
            [&](const std::string& n, const Json& v) { m->SetVector(n, ReadVec4(v, n, Vec4(0))); });
    ForEach(doc, "floats", [&](const std::string& n, const Json& v) {
        if (!v.is_number()) Bad("\"" + n + "\" is not a number");
        m->SetFloat(n, v.get<float>());
    });
    // The setters above raised the version once per property; a loaded material starts from 0
    // however many it has.
    m->version = 0;
    return m;
}

std::unique_ptr<Asset> LoadMaterialFile(const AssetFile& f) {
    const std::string& file = f.path;
    try {
        return FromJson(Json::parse(f.bytes));
    } catch (const Json::exception& e) {
        LogError("material '{}': malformed JSON: {}", file, e.what());
    } catch (const BadMaterial& e) {
        LogError("material '{}': {}", file, e.message);
    }
    return nullptr;
}

// The constant exists for its initialiser, which registers the loader during static
// initialisation.
const bool g_materialLoader = [] {
    Assets::RegisterLoader(typeid(Material), {".mat.json", ".json"}, LoadMaterialFile);
    return true;
}();

}  // namespace
}  // namespace jl
