// Scene loading by name: assets/scenes/<Name>.json. The old scene's objects are destroyed (but for
// those kept with DontDestroyOnLoad); class-level state survives.
#pragma once

#include <memory>
#include <string>

namespace jl {

class AsyncLoad {
public:
    float progress() const { return m_progress; }  // 0…1
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }

private:
    friend class SceneLoader;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
};

class SceneManager {
public:
    // Replaces the scene at the end of the current frame; the new scene's objects start in the
    // next frame. A scene that fails to load logs why and the current scene goes on.
    static void LoadScene(const std::string& name);
    // Loads over several frames; the returned progress stays valid until the load completes.
    static std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
    static const std::string& activeSceneName();
    static bool Exists(const std::string& name);
};

}  // namespace jl
