// Scene switching for SceneManager: a request made during a frame takes effect at the start of
// the next; an asynchronous load reads, builds, shows its progress at 1 for a frame and swaps, over
// four frames.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scenes.h"

namespace jl {

class World;
class GameObject;

class SceneLoader {
public:
    explicit SceneLoader(World& world) : m_world(world) {}
    static std::string FileOf(const std::string& name) { return "scenes/" + name + ".json"; }

    void Request(const std::string& name, std::shared_ptr<AsyncLoad> async);
    void RunSwitch();
    bool LoadNow(const std::string& name);
    const std::string& active() const { return m_active; }
    std::function<void()> onUnloaded;  // the old scene's objects are gone

private:
    bool Swap(const std::string& name, const std::vector<GameObject*>& roots);
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncLoad> async;
        int stage = 0;
        nlohmann::json doc = {};
        std::vector<GameObject*> roots = {};
    };
    World& m_world;
    std::string m_active;
    std::optional<Pending> m_pending;
};

}  // namespace jl
