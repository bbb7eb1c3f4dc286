/*
 * Finds, reads and caches the game's assets, keyed by kind and path. LoadAs checks the path and
 * looks in the cache, then tries the kind's extensions until a file exists, hands its bytes to the
 * registered loader and keeps the result, failures included. A path with '#' goes to LoadPart,
 * which loads the container file through LoadAs again and asks it for the named piece. Exists,
 * Read and List work on the root folder, which is found on first use, and go by its index rather
 * than the disk when it has one.
 */
#include "platform/assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_set>

#include "engine/desktop.h"
#include "platform/log.h"

namespace jl {
namespace {

constexpr size_t kMaxIndexBytes = 16 << 20;

// The files of the assets folder as its index.txt lists them; `present` is false for a folder
// without one, which is then asked file by file.
struct Index {
    bool present = false;
    std::unordered_set<std::string> files;
};

struct KindLoader {
    std::vector<std::string> extensions;
    Assets::Loader load;
};

// loaded owns the assets and also holds nulls for failed loads; parts holds plain pointers
// obtained from containers and owns nothing.
struct Store {
    std::map<std::type_index, KindLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>, std::less<>> loaded;
    std::map<std::pair<std::type_index, std::string>, Asset*, std::less<>> parts;
    std::vector<std::type_index> containers;
    std::string root;
    bool rootFound = false;           // root is known (found on first use, or set)
    // Empty means not read yet, while an Index with present false means the folder was asked and
    // has none.
    std::optional<Index> index;       // of root, read on first use
};

Store& S() {
    static Store s;
    return s;
}

}  // namespace

void Assets::RegisterLoader(std::type_index kind, std::vector<std::string> extensions,
                            Loader loader) {
    S().loaders[kind] = {std::move(extensions), std::move(loader)};
}

void Assets::RegisterContainer(std::type_index kind) {
    if (std::find(S().containers.begin(), S().containers.end(), kind) == S().containers.end())
        S().containers.push_back(kind);
}

// The part after '#' of the first container file that exists; remembered, missing or not.
Asset* Assets::LoadPart(std::type_index kind, std::string_view path, size_t hash,
                        std::string_view by) {
    Store& s = S();
    const auto key = std::make_pair(kind, std::string(path));
    if (auto it = s.parts.find(key); it != s.parts.end()) return it->second;
    // For "models/car#wheel" hash is 10, giving file "models/car" and name "wheel".
    const std::string_view file = path.substr(0, hash), name = path.substr(hash + 1);
    Asset* part = nullptr;
    bool found = false;
    for (const std::type_index container : s.containers) {
        const auto& loader = s.loaders.find(container);
        if (loader == s.loaders.end()) continue;
        const auto& exts = loader->second.extensions;
        if (std::none_of(exts.begin(), exts.end(), [&](const std::string& e) {
                return Assets::Exists(std::string(file) + e);
            }))
            continue;
        found = true;
        // The container lands in the loaded cache, so several parts of one file read it once. The
        // file name stops at the first '#', so this call cannot lead back here.
        if (Asset* c = Assets::LoadAs(container, file, {})) {
            part = c->Part(kind, name);
            if (part)
                part->m_path = std::string(path);
            else
                LogError("asset '{}': '{}' holds no such part{}", path, file, by);
        }
        // The first container whose file exists decides, even when it fails to load or lacks the
        // part.
        break;
    }
    if (!found)
        LogError("missing asset '{}': no model file '{}' under {}{}", path, file, Root(), by);
    s.parts[key] = part;
    return part;
}

namespace {

std::string Joined(const std::string& folder, std::string_view relative) {
    return folder.empty() ? std::string(relative) : folder + "/" + std::string(relative);
}

std::optional<Index> ReadIndex(const std::string& folder) {
    std::string text, why;
    if (!Desktop().ReadFile(Joined(folder, "index.txt"), kMaxIndexBytes, text, why))
        return std::nullopt;
    Index index{true, {}};
    // A last line without a newline still counts: in "a.png\r\nb.png" (12 characters) the second
    // search finds nothing, end becomes 12, and begin = 13 ends the loop.
    for (size_t begin = 0; begin < text.size();) {
        const size_t end = std::min(text.find('\n', begin), text.size());
        std::string_view line(text.data() + begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Assets::IsAssetPath(line)) index.files.emplace(line);
        begin = end + 1;
    }
    return index;
}

// The first folder with an index: beside the program, then where the install rules put the
// assets. Without a program folder (a phone) the assets are the package's own: relative paths.
std::string FindRoot(Store& s) {
    if (const char* env = std::getenv("JALAN_ASSETS"); env && *env) return env;
    const std::string base = Desktop().BaseFolder();
    if (base.empty()) return "";
    const std::string candidates[] = {base + "assets", base + JALAN_DATA_FROM_BIN};
    for (const std::string& c : candidates)
        if ((s.index = ReadIndex(c))) return c;
    LogError("No game assets found: no index.txt in {} or {} (name the folder with --assets DIR)",
             candidates[0], candidates[1]);
    // Still a usable root: with no index, Exists and List ask the disk under it.
    return candidates[0];
}

const Index& IndexOf(Store& s) {
    if (!s.index) {
        s.index = ReadIndex(Assets::Root());
        if (!s.index) s.index = Index{};
    }
    return *s.index;
}

}  // namespace

std::string Assets::Root() {
    Store& s = S();
    // A flag, because an empty root is a valid answer (relative paths).
    if (!s.rootFound) {
        s.root = FindRoot(s);
        s.rootFound = true;
    }
    return s.root;
}

void Assets::SetRoot(std::string folder) {
    Store& s = S();
    // The index describes the old root. Assets already loaded stay until Clear, and an empty
    // folder makes the next Root call search again.
    s.index.reset();
    s.rootFound = !folder.empty();
    s.root = std::move(folder);
}

std::string Assets::FilePath(std::string_view relative) { return Joined(Root(), relative); }

std::optional<std::string> Assets::Read(std::string_view relativeFile, size_t maxBytes,
                                        std::string* why) {
    std::string bytes, reason;
    if (!Exists(relativeFile)) {
        reason = "is missing";
    } else if (Desktop().ReadFile(FilePath(relativeFile), maxBytes, bytes, reason)) {
        return bytes;
    }
    if (why) *why = reason;
    return std::nullopt;
}

bool Assets::IsAssetPath(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    // The cast matters where char is signed: bytes of 0x80 and up would be negative and fall below
    // 0x20, refusing UTF-8 names.
    for (const char c : p)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    // The test is <= so that a trailing slash shows up as an empty last name: for "a/" begin
    // reaches 2, equal to the size, and the path is refused.
    for (size_t begin = 0; begin <= p.size();) {
        const size_t end = std::min(p.find('/', begin), p.size());
        const std::string_view name = p.substr(begin, end - begin);
        if (name.empty() || name == "." || name == "..") return false;
        begin = end + 1;
    }
    return true;
}

bool Assets::Exists(std::string_view relativeFile) {
    if (!IsAssetPath(relativeFile)) return false;
    const Index& index = IndexOf(S());
    // With an index the disk is not asked, so a file missing from the list does not exist for the
    // game.
    if (index.present) return index.files.contains(std::string(relativeFile));
    std::error_code ec;  // a folder without an index: a scratch or a modder's folder on a desktop
    return std::filesystem::is_regular_file(FilePath(relativeFile), ec);
}

std::vector<std::string> Assets::List(std::string_view folder) {
    std::vector<std::string> out;
    const Index& index = IndexOf(S());
    if (index.present) {
        const std::string prefix = std::string(folder) + "/";
        // Only direct children pass: for "maps", "maps/a.txt" gives "a.txt" and "maps/old/b.txt"
        // is skipped for its second slash.
        for (const std::string& f : index.files)
            if (f.starts_with(prefix) && f.find('/', prefix.size()) == std::string::npos)
                out.push_back(f.substr(prefix.size()));
    } else {
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(FilePath(folder), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Destroys the loaded assets, so pointers LoadAs gave out are dead afterwards. Remembered misses
// go too, and the next request looks for the file again.
void Assets::Clear() {
    S().parts.clear();
    S().loaded.clear();
}

Asset* Assets::LoadAs(std::type_index kind, std::string_view path, std::string_view referrer) {
    Store& s = S();
    const std::string by = referrer.empty() ? "" : fmt::format(", named at {}", referrer);
    if (!IsAssetPath(path)) {
        LogError("asset path '{}' is not inside the assets folder{}", Excerpt(path), by);
        return nullptr;
    }
    const auto key = std::make_pair(kind, std::string(path));
    // A stored null is a hit as well: the failure was logged the first time.
    if (auto it = s.loaded.find(key); it != s.loaded.end()) return it->second.get();
    if (const size_t hash = path.find('#'); hash != std::string_view::npos)
        return LoadPart(kind, path, hash, by);
    auto loader = s.loaders.find(kind);
    // Not remembered, so a loader registered later still gets its chance.
    if (loader == s.loaders.end()) {
        LogError("asset '{}': no loader for its kind", path);
        return nullptr;
    }
    // The first extension with a file settles it; if that file fails to load, later ones are not
    // tried.
    for (const std::string& ext : loader->second.extensions) {
        const std::string name = std::string(path) + ext;
        if (!Exists(name)) continue;
        std::string why;
        std::optional<std::string> bytes = Read(name, kMaxFileBytes, &why);
        std::unique_ptr<Asset> asset;
        if (bytes)
            asset = loader->second.load({name, FilePath(name), std::move(*bytes)});
        else
            LogError("asset '{}': {} {}{}", path, FilePath(name), why, by);
        if (!asset) {  // the loader logged why; remember, so the line is not repeated
            s.loaded[key] = nullptr;
            return nullptr;
        }
        asset->m_path = std::string(path);
        Asset* raw = asset.get();
        s.loaded[key] = std::move(asset);
        return raw;
    }
    std::string tried;
    for (const std::string& ext : loader->second.extensions) tried += " " + std::string(path) + ext;
    LogError("missing asset '{}' (looked for{} under {}){}", path, tried, Root(), by);
    s.loaded[key] = nullptr;
    return nullptr;
}

// Stores a ready-made asset under the key LoadAs looks up, without looking for a file. The asset
// must not be null, and one already held under the same kind and path is destroyed.
Asset* Assets::AddAs(std::type_index kind, std::string path, std::unique_ptr<Asset> asset) {
    asset->m_path = path;
    Asset* raw = asset.get();
    S().loaded[std::make_pair(kind, std::move(path))] = std::move(asset);
    return raw;
}

}  // namespace jl
