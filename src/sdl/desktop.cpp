// The user's data folder and the browser, through SDL. Neither needs SDL to be started, so the
// settings tool finds the store without opening a window.
#include <SDL.h>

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
