// Loading clips (".clip.json") and state machines (".anim.json"); formats in platform/animation.h.
// A malformed file fails whole with one line naming the file and what is wrong in it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/animation.h"
#include "platform/log.h"

namespace jl {
namespace {

using Json = nlohmann::json;

// Raised by the parsers for valid JSON that breaks the format. Deriving from std::exception lets
// LoadJson catch it in the same handler as the JSON library's own errors.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The fallback covers an absent key only. A key that is present with another type throws, so
// "speed": null is an error and not a request for the default.
float Number(const Json& j, const char* key, float fallback) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) throw Bad(std::string("'") + key + "' must be a number");
    return j[key].get<float>();
}

// The returned list is never empty, so an empty vector in a Track can only mean that the channel
// is absent. Times may repeat but not decrease, because SampleKeys runs a binary search over them:
// 0, 1, 1, 2 is accepted and jumps at 1, while 0, 2, 1 throws.
std::vector<AnimationClip::Key> ParseKeys(const Json& j, const std::string& where) {
    if (!j.is_array() || j.empty()) throw Bad(where + ": expected a list of [time, x, y, z] keys");
    std::vector<AnimationClip::Key> keys;
    for (const Json& k : j) {
        if (!k.is_array() || k.size() != 4)
            throw Bad(where + ": a key must be [time, x, y, z], got " + k.dump());
        for (const Json& v : k)
            if (!v.is_number()) throw Bad(where + ": a key must hold numbers, got " + k.dump());
        const float t = k[0].get<float>();
        if (!keys.empty() && t < keys.back().time)
            throw Bad(where + ": key times must not go backwards (" + k.dump() + ")");
        keys.push_back({t, Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())});
    }
    return keys;
}

// The name passed in is a fallback for a clip without its own "name": the file's stem for a clip
// file, the state's name for an inline clip.
std::unique_ptr<AnimationClip> ParseClip(const Json& j, std::string name) {
    if (!j.is_object()) throw Bad("a clip must be an object");
    auto clip = std::make_unique<AnimationClip>();
    clip->name = j.contains("name") ? j["name"].get<std::string>() : std::move(name);
    clip->loop = j.value("loop", false);
    float last = 0;
    // One branch is an element of j and the other a new array, so the expression yields a
    // temporary copy. Binding it to a const reference keeps that copy alive until the function
    // ends.
    const Json& tracks = j.contains("tracks") ? j["tracks"] : Json::array();
    if (!tracks.is_array()) throw Bad("'tracks' must be a list");
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Json& t = tracks[i];
        const std::string where = "tracks/" + std::to_string(i);
        if (!t.is_object()) throw Bad(where + " must be an object");
        AnimationClip::Track track;
        track.path = t.value("path", "");
        track.relative = t.value("relative", false);
        // Only an absent key leaves a channel empty; an empty list throws in ParseKeys. A track
        // with no channels is still stored, so positions in clip->tracks match those in the file.
        if (t.contains("position")) track.position = ParseKeys(t["position"], where + "/position");
        if (t.contains("rotation")) track.rotation = ParseKeys(t["rotation"], where + "/rotation");
        if (t.contains("scale")) track.scale = ParseKeys(t["scale"], where + "/scale");
        // Times are sorted within a channel, so its last key is its latest. With position keys
        // ending at 1.0 and rotation keys at 1.5, last becomes 1.5.
        for (const auto* keys : {&track.position, &track.rotation, &track.scale})
            if (!keys->empty()) last = std::max(last, keys->back().time);
        clip->tracks.push_back(std::move(track));
    }
    // An explicit length wins over the key times. If the keys end at 1.5 and "length" is 2,
    // sampling holds the last values for the remaining half second; a length of 1 leaves the later
    // keys unreached.
    clip->length = Number(j, "length", last);
    if (clip->length < 0) throw Bad("'length' must not be negative");
    return clip;
}

// The match is exact and case-sensitive: "float" throws, so a misspelt type fails the whole file
// instead of becoming a Float.
AnimatorController::ParameterType ParameterTypeOf(const std::string& s) {
    using T = AnimatorController::ParameterType;
    if (s == "Float") return T::Float;
    if (s == "Int") return T::Int;
    if (s == "Bool") return T::Bool;
    if (s == "Trigger") return T::Trigger;
    throw Bad("unknown parameter type '" + s + "' (Float, Int, Bool, Trigger)");
}

AnimatorController::ConditionMode ModeOf(const std::string& s) {
    using M = AnimatorController::ConditionMode;
    static const std::pair<const char*, M> modes[] = {
        {"If", M::If},     {"IfNot", M::IfNot},   {"Greater", M::Greater},
        {"Less", M::Less}, {"Equals", M::Equals}, {"NotEqual", M::NotEqual}};
    for (const auto& [name, mode] : modes)
        if (s == name) return mode;
    throw Bad("unknown condition mode '" + s + "'");
}

// Names become indexes while reading, so the order is fixed: parameters first, then all state
// names, then the state bodies that refer to both. A throw at any step destroys the partly built
// controller with its unique_ptr.
std::unique_ptr<AnimatorController> ParseController(const Json& j) {
    if (!j.is_object()) throw Bad("expected an object");
    auto c = std::make_unique<AnimatorController>();
    for (const Json& p : j.value("parameters", Json::array())) {
        AnimatorController::Parameter param;
        // at() throws on a missing key, which makes the name required, while the type falls back
        // to Float.
        param.name = p.at("name").get<std::string>();
        param.type = ParameterTypeOf(p.value("type", "Float"));
        if (p.contains("default")) {
            const Json& d = p["default"];
            // One float holds the default of every parameter type: true is stored as 1, false as 0
            // and a number as itself. A string or null makes get throw.
            param.defaultValue = d.is_boolean() ? (d.get<bool>() ? 1.0f : 0.0f) : d.get<float>();
        }
        // Checked before the push, so the search sees only earlier entries. Unique names keep each
        // later lookup by name unambiguous.
        if (c->FindParameter(param.name) >= 0)
            throw Bad("parameter '" + param.name + "' is declared twice");
        c->parameters.push_back(std::move(param));
    }
    // A missing key gives a null value, which is not an array, so absent, mistyped and empty lists
    // all end in the same error below.
    const Json& states = j.contains("states") ? j["states"] : Json();
    if (!states.is_array() || states.empty()) throw Bad("'states' must be a non-empty list");
    for (const Json& s : states) {  // names first, so transitions may point forwards
        const std::string name = s.at("name").get<std::string>();
        if (c->FindState(name) >= 0) throw Bad("state '" + name + "' is declared twice");
        c->states.push_back({});
        c->states.back().name = name;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        const Json& s = states[i];
        // The first loop pushed one state per entry, so i means the same in both lists. No state
        // is added from here on, which keeps this reference valid.
        AnimatorController::State& st = c->states[i];
        const std::string where = "state '" + st.name + "'";
        if (s.contains("clip")) {
            const Json& clip = s["clip"];
            // A string names a separate clip asset; any other value is parsed as a clip written in
            // place, and ParseClip rejects it if it is not an object.
            if (clip.is_string()) {
                st.clip = Assets::Load<AnimationClip>(clip.get<std::string>());  // logs if absent
            } else {
                c->inlineClips.push_back(ParseClip(clip, st.name));
                // The controller owns the inline clip and the state only points at it. The list
                // holds smart pointers, so its growth moves those and leaves the clips where they
                // are.
                st.clip = c->inlineClips.back().get();
            }
        }
        st.speed = Number(s, "speed", 1.0f);
        if (s.contains("timeParameter")) {
            const std::string p = s["timeParameter"].get<std::string>();
            st.timeParameter = c->FindParameter(p);
            // The negative test must come first: it stops the expression before an unknown name
            // could index parameters with -1.
            if (st.timeParameter < 0 ||
                c->parameters[st.timeParameter].type != AnimatorController::ParameterType::Float)
                throw Bad(where + ": 'timeParameter' must name a Float parameter, got '" + p + "'");
        }
        for (const Json& t : s.value("transitions", Json::array())) {
            AnimatorController::Transition tr;
            const std::string to = t.at("to").get<std::string>();
            tr.to = c->FindState(to);
            if (tr.to < 0) throw Bad(where + ": transition to unknown state '" + to + "'");
            // Presence of the key is what counts, so "exitTime": 0 is still an exit time. The 1.0
            // below is only a filler when the key is absent.
            tr.hasExitTime = t.contains("exitTime");
            tr.exitTime = Number(t, "exitTime", 1.0f);
            // A negative duration is raised to 0 here, unlike a negative clip length, which is
            // rejected.
            tr.duration = std::max(0.0f, Number(t, "duration", 0.0f));
            tr.offset = Number(t, "offset", 0.0f);
            for (const Json& cond : t.value("conditions", Json::array())) {
                AnimatorController::Condition k;
                const std::string p = cond.at("parameter").get<std::string>();
                k.parameter = c->FindParameter(p);
                if (k.parameter < 0)
                    throw Bad(where + ": condition on unknown parameter '" + p + "'");
                k.mode = ModeOf(cond.value("mode", "If"));
                k.threshold = Number(cond, "threshold", 0.0f);
                tr.conditions.push_back(k);
            }
            // Either one is enough, so a transition with an exitTime and no conditions passes, as
            // does one with conditions alone.
            if (!tr.hasExitTime && tr.conditions.empty())
                throw Bad(where + ": a transition to '" + to + "' needs an exitTime or conditions");
            st.transitions.push_back(std::move(tr));
        }
    }
    if (j.contains("defaultState")) {
        const std::string d = j["defaultState"].get<std::string>();
        c->defaultState = c->FindState(d);
        if (c->defaultState < 0) throw Bad("'defaultState' names unknown state '" + d + "'");
    }
    c->defaultTime = Number(j, "defaultTime", 0.0f);
    return c;
}

// The parsers' exceptions stop here. Syntax errors, failed at() or get() calls and Bad all become
// one log line and a null result, so the caller receives either a complete asset or none.
template <class T, class Parse>
std::unique_ptr<Asset> LoadJson(const AssetFile& file, Parse parse) {
    try {
        return parse(Json::parse(file.bytes));
    } catch (const std::exception& e) {  // json's own errors carry the position
        LogError("animation file '{}': {}", file.path, e.what());
        return nullptr;
    }
}

// Cuts at the first dot, since path::stem() would remove only the last extension:
// "anim/walk.clip.json" gives "walk", not "walk.clip". It also shortens "run.fast.clip.json" to
// "run". Without a dot, find returns npos and substr keeps the whole name.
std::string StemOf(const std::string& file) {
    const std::string name = std::filesystem::path(file).filename().string();
    return name.substr(0, name.find('.'));
}

// The initialiser of this constant does the work: it registers both loaders during static
// initialisation, without a call from elsewhere. The bool only gives the lambda something to
// initialise.
const bool g_registered = [] {
    Assets::RegisterLoader(typeid(AnimationClip), {".clip.json"}, [](const AssetFile& file) {
        return LoadJson<AnimationClip>(file, [&](const Json& j) -> std::unique_ptr<Asset> {
            return ParseClip(j, StemOf(file.name));
        });
    });
    Assets::RegisterLoader(typeid(AnimatorController), {".anim.json"}, [](const AssetFile& file) {
        return LoadJson<AnimatorController>(
            file, [](const Json& j) -> std::unique_ptr<Asset> { return ParseController(j); });
    });
    return true;
}();

}  // namespace

// Linear, case-sensitive search. The index returned is what transitions store, so reordering
// states after loading would redirect them; -1 means not found, and the loader uses it to detect
// both duplicates and unknown names.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Works like FindState, and conditions and timeParameter keep the index, so the order of
// parameters must not change after loading either.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace jl
