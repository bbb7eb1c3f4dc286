#include "platform/assets.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/log.h"

namespace jl {
namespace {

struct KindLoader {
    std::vector<std::string> extensions;
    Assets::Loader load;
};

struct Store {
    std::map<std::type_index, KindLoader> loaders;
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>, std::less<>> loaded;
    std::map<std::pair<std::type_index, std::string>, Asset*, std::less<>> parts;
    std::vector<std::type_index> containers;
    std::string root;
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
        if (Asset* c = Assets::LoadAs(container, file, {})) {
            part = c->Part(kind, name);
            if (part)
                part->m_path = std::string(path);
            else
                LogError("asset '{}': '{}' holds no such part{}", path, file, by);
        }
        break;
    }
    if (!found)
        LogError("missing asset '{}': no model file '{}' under {}{}", path, file, Root(), by);
    s.parts[key] = part;
    return part;
}

std::string Assets::Root() {
    Store& s = S();
    if (s.root.empty()) {
        const char* env = std::getenv("JALAN_ASSETS");
        s.root = env && *env ? env : JALAN_ASSET_DIR;
    }
    return s.root;
}

void Assets::SetRoot(std::string folder) { S().root = std::move(folder); }

std::string Assets::FilePath(std::string_view relative) {
    return Root() + "/" + std::string(relative);
}

bool Assets::IsAssetPath(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    for (const char c : p)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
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
    std::error_code ec;
    return std::filesystem::is_regular_file(FilePath(relativeFile), ec);
}

std::vector<std::string> Assets::List(std::string_view folder) {
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path base = FilePath(folder);
    for (auto it = std::filesystem::directory_iterator(base, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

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
    if (auto it = s.loaded.find(key); it != s.loaded.end()) return it->second.get();
    if (const size_t hash = path.find('#'); hash != std::string_view::npos)
        return LoadPart(kind, path, hash, by);
    auto loader = s.loaders.find(kind);
    if (loader == s.loaders.end()) {
        LogError("asset '{}': no loader for its kind", path);
        return nullptr;
    }
    for (const std::string& ext : loader->second.extensions) {
        const std::string file = FilePath(path) + ext;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::unique_ptr<Asset> asset = loader->second.load(file);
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

Asset* Assets::AddAs(std::type_index kind, std::string path, std::unique_ptr<Asset> asset) {
    asset->m_path = path;
    Asset* raw = asset.get();
    S().loaded[std::make_pair(kind, std::move(path))] = std::move(asset);
    return raw;
}

}  // namespace jl
