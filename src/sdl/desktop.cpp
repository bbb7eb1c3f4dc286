// The user's data folder, the program's folder, packaged files and the browser, through SDL. None
// needs SDL to be started, so the settings tool finds the store without opening a window.
#include <SDL.h>

#include <cstdint>

#include "engine/desktop.h"
#include "platform/log.h"

namespace jl {
namespace {

class SdlDesktop final : public DesktopService {
public:
    SdlDesktop() { SetDesktop(this); }

    std::string DataFolder() const override {
        char* p = SDL_GetPrefPath("KORA STUDIO", "Jalan");
        if (!p) {
            LogError("Cannot find the user data folder ({})", SDL_GetError());
            return "";
        }
        std::string path = p;
        SDL_free(p);
        return path;
    }

    std::string BaseFolder() const override {
        char* p = SDL_GetBasePath();
        if (!p) return "";
        std::string path = p;
        SDL_free(p);
        return path;
    }

    // Through SDL's files, which reach inside an Android package.
    bool ReadFile(const std::string& path, size_t maxBytes, std::string& bytes,
                  std::string& why) const override {
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        if (!rw) {
            why = "is missing";
            return false;
        }
        const Sint64 size = SDL_RWsize(rw);
        bool ok = false;
        if (size < 0) {
            why = std::string("cannot be read (") + SDL_GetError() + ")";
        } else if (static_cast<uint64_t>(size) > maxBytes) {
            why = "is too large (" + std::to_string(size) + " bytes; at most " +
                  std::to_string(maxBytes) + ")";
        } else {
            bytes.resize(static_cast<size_t>(size));
            ok = size == 0 || SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
            if (!ok) why = std::string("cannot be read (") + SDL_GetError() + ")";
        }
        SDL_RWclose(rw);
        return ok;
    }

    // JALAN_NO_BROWSER keeps test runs from opening pages; without a window there is no desktop
    // to open them on.
    void OpenURL(const std::string& url) override {
        if (SDL_getenv("JALAN_NO_BROWSER") == nullptr && SDL_WasInit(SDL_INIT_VIDEO))
            SDL_OpenURL(url.c_str());
    }
};

SdlDesktop g_desktop;

}  // namespace
}  // namespace jl
