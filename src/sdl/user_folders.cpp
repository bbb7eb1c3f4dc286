// The desktop's user folders, as xdg-user-dir finds them: XDG_CONFIG_HOME/user-dirs.dirs holds
// lines such as XDG_MUSIC_DIR="$HOME/Music" (only "$HOME/…" and absolute paths are valid there).
#include "platform/user_folders.h"

#include <cstdlib>
#include <fstream>

namespace jl {
namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Home() {
    std::string home = Env("HOME");
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home.empty() ? "/" : home;
}

// The value of key in user-dirs.dirs, "" when absent or not of a valid form.
std::string FromUserDirs(const std::string& key, const std::string& home) {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string head = key + "=\"";
        if (line.rfind(head, 0) != 0 || line.size() < head.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(head.size(), line.size() - head.size() - 1);
        if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
        return value.rfind('/', 0) == 0 ? value : "";
    }
    return "";
}

}  // namespace

std::string UserFolderPath(UserFolder folder) {
    const std::string home = Home();
    const char* key = nullptr;
    const char* fallback = nullptr;
    switch (folder) {
        case UserFolder::Home: return home;
        case UserFolder::Music: key = "XDG_MUSIC_DIR", fallback = "/Music"; break;
        case UserFolder::Videos: key = "XDG_VIDEOS_DIR", fallback = "/Videos"; break;
        case UserFolder::Pictures: key = "XDG_PICTURES_DIR", fallback = "/Pictures"; break;
    }
    std::string path = Env(key);
    if (path.empty()) path = FromUserDirs(key, home);
    if (path.empty()) path = (home == "/" ? "" : home) + fallback;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace jl
