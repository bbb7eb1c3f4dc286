// Packaged resources loaded by path under assets/, such as "Livery/Livery-7" or
// "vehicles/bus". Each asset kind registers a loader for its file extensions; a loaded asset lives
// until the process ends (or Assets::Clear in tests), so pointers to it stay valid across scenes.
//
// Where the assets are: the folder --assets names (SetRoot), else $JALAN_ASSETS, else assets/
// beside the program (a build tree, an unpacked game), else share/jalan where the install rules
// put it relative to the program, else the program's own package (a phone). Which files exist is
// read from the folder's index.txt (written by the build, tools/asset_index.cmake): a phone's
// package cannot be listed. A folder without an index (a test's scratch folder, a modder's
// --assets) is asked directly. Files are read through the platform's file service, never
// from the file system by path, so the same code reads them from inside an Android package.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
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

// A packaged file handed to a loader: its name under the assets folder (with its extension), the
// path messages show for it, and its content.
struct AssetFile {
    std::string name;
    std::string path;
    std::string bytes;
};

class Assets {
public:
    using Loader = std::function<std::unique_ptr<Asset>(const AssetFile& file)>;
    static constexpr size_t kMaxFileBytes = size_t{256} << 20;  // of any packaged file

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
    static std::string Root();                 // folder of packaged assets ("": the package's)
    static void SetRoot(std::string folder);   // --assets option, tests; "" = the packaged one
    static std::string FilePath(std::string_view relative);  // Root()/relative
    static bool Exists(std::string_view relativeFile);  // an asset path the index lists
    // The content of a packaged file (its name with extension); nullopt with the reason in *why
    // when it is missing, unreadable or larger than maxBytes.
    static std::optional<std::string> Read(std::string_view relativeFile,
                                           size_t maxBytes = kMaxFileBytes,
                                           std::string* why = nullptr);
    // A path that stays inside the asset folder: relative, '/'-separated names, none of them
    // empty, "." or "..", and no backslash or control byte.
    static bool IsAssetPath(std::string_view relative);
    static std::vector<std::string> List(std::string_view folder);  // file names in folder, sorted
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
