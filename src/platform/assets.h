// Packaged resources loaded by path under assets/, such as "Livery/Livery-7" or
// "vehicles/bus". Each asset kind registers a loader for its file extensions; a loaded asset lives
// until the process ends (or Assets::Clear in tests), so pointers to it stay valid across scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace jl {

class GameObject;

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return m_path; }  // as requested, without extension
    // A container (a model file) hands out the assets it holds by name; see Assets::Load.
    virtual Asset* Part(std::type_index kind, std::string_view name) const { return nullptr; }

private:
    friend class Assets;
    std::string m_path;
};

class Assets {
public:
    using Loader = std::function<std::unique_ptr<Asset>(const std::string& file)>;

    // Loads (once) the asset of kind T at path; tries each registered extension of T in turn.
    // "file#name" is the part "name" of the container asset "file" (a model's mesh or
    // material). A missing or unreadable file or part, or a path that is not an asset path,
    // logs one line naming it (and `referrer`, the scene file and place that named it, when
    // given) and returns nullptr.
    template <class T>
    static T* Load(std::string_view path, std::string_view referrer = {}) {
        return static_cast<T*>(LoadAs(typeid(T), path, referrer));
    }
    // Adds an asset made by code (procedural meshes, generated textures) under a path.
    template <class T>
    static T* Add(std::string path, std::unique_ptr<T> asset) {
        return static_cast<T*>(AddAs(typeid(T), std::move(path), std::move(asset)));
    }

    static void RegisterLoader(std::type_index kind, std::vector<std::string> extensions,
                               Loader loader);
    // Kinds whose assets hold parts reached as "file#name".
    static void RegisterContainer(std::type_index kind);
    static std::string Root();                 // folder of packaged assets
    static void SetRoot(std::string folder);   // --assets option, tests; "" = the packaged one
    static std::string FilePath(std::string_view relative);  // Root()/relative
    static bool Exists(std::string_view relativeFile);
    // A path that stays inside the asset folder: relative, '/'-separated names, none of them
    // empty, "." or "..", and no backslash or control byte.
    static bool IsAssetPath(std::string_view relative);
    static std::vector<std::string> List(std::string_view folder);  // files under Root()/folder
    static void Clear();  // forgets every loaded asset (tests only)

private:
    static Asset* LoadAs(std::type_index kind, std::string_view path, std::string_view referrer);
    static Asset* LoadPart(std::type_index kind, std::string_view path, size_t hash,
                           std::string_view referrer);
    static Asset* AddAs(std::type_index kind, std::string path, std::unique_ptr<Asset> asset);
};

// An object template: a tree of scene objects loaded from a template file, never active, from
// which Instantiate makes deep copies.
class Prefab : public Asset {
public:
    explicit Prefab(GameObject* root) : m_root(root) {}
    ~Prefab() override;
    GameObject& root() const { return *m_root; }

private:
    GameObject* m_root;
};

}  // namespace jl
