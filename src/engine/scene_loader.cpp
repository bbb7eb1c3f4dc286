/*
 * Switches scenes, either in one go or in stages spread over several calls. A request only fills
 * m_pending; RunSwitch does the work, at once when no AsyncLoad came with it and one stage per
 * call otherwise. The new objects are built beside the old scene, which goes only after the build
 * has succeeded, so a failed load leaves the current scene in place.
 */
#include "engine/scene_loader.h"

#include <filesystem>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "platform/assets.h"
#include "platform/log.h"

namespace jl {

void SceneLoader::Request(const std::string& name, std::shared_ptr<AsyncLoad> async) {
    // Until its first stage has run, a waiting request is replaced by a later one.
    if (m_pending && m_pending->stage > 0) {
        LogWarning("scene '{}' requested while '{}' is still loading; ignored", name,
                   m_pending->name);
        return;
    }
    m_pending = Pending{name, std::move(async)};
}

bool SceneLoader::Swap(const std::string& name, const std::vector<GameObject*>& roots) {
    m_world.DestroyAllForLoad(roots);
    if (onUnloaded) onUnloaded();
    // Set before the activation, so code run by it reads the new scene's name.
    m_active = name;
    for (GameObject* o : roots) m_world.Activate(*o);
    return true;
}

bool SceneLoader::LoadNow(const std::string& name) {
    std::vector<GameObject*> roots;
    if (!BuildFromFile(m_world, FileOf(name), roots)) {
        LogError("scene '{}' could not be loaded; staying in '{}'", name, m_active);
        return false;
    }
    return Swap(name, roots);
}

void SceneLoader::RunSwitch() {
    if (!m_pending) return;
    Pending& p = *m_pending;
    if (!p.async) {
        // Copied because the reset destroys what p refers to. Resetting before the load keeps a
        // request made during activation from being wiped.
        const std::string name = p.name;
        m_pending.reset();
        LoadNow(name);
        return;
    }
    // The reset leaves p dangling, so each caller returns at once. m_failed is set before m_done,
    // so it is already valid when done is seen.
    auto fail = [&] {
        LogError("scene '{}' could not be loaded; staying in '{}'", p.name, m_active);
        p.async->m_failed = true;
        p.async->m_done = true;
        m_pending.reset();
    };
    // Raised before the stage runs, so Request refuses others from the first call on. A full load
    // takes four calls: read, build, show complete, swap.
    switch (p.stage++) {
        case 0:
            if (!ReadJsonFile(FileOf(p.name), p.doc)) return fail();
            p.async->m_progress = 0.5f;
            break;
        case 1:
            if (!BuildFromJson(m_world, p.doc, FileOf(p.name), p.roots)) return fail();
            p.async->m_progress = 0.9f;
            break;
        case 2:  // built: a frame that shows the load complete before the scene goes
            p.async->m_progress = 1.0f;
            break;
        default: {
            Pending done = std::move(p);
            m_pending.reset();
            Swap(done.name, done.roots);
            done.async->m_progress = 1.0f;
            done.async->m_done = true;
        }
    }
}

void SceneManager::LoadScene(const std::string& name) {
    Engine::Current().scenes().Request(name, nullptr);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncLoad>();
    Engine::Current().scenes().Request(name, op);
    return op;
}

const std::string& SceneManager::activeSceneName() { return Engine::Current().scenes().active(); }

bool SceneManager::Exists(const std::string& name) {
    return Assets::Exists(SceneLoader::FileOf(name));
}

}  // namespace jl
