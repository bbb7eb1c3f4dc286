/*
 * Holds the installed desktop service, with a null one standing in so that Desktop() has something
 * to return before SetDesktop is called and after it is given null.
 */
#include "engine/desktop.h"

namespace jl {
namespace {

class NullDesktop final : public DesktopService {
public:
    std::string DataFolder() const override { return ""; }
    std::string BaseFolder() const override { return ""; }
    bool ReadFile(const std::string&, size_t, std::string&, std::string& why) const override {
        why = "cannot be read (no file service)";
        return false;
    }
    void OpenURL(const std::string&) override {}
};

// Constant-initialised, so usable from other files' static initialisers.
constinit NullDesktop g_null;
constinit DesktopService* g_desktop = &g_null;

}  // namespace

DesktopService& Desktop() { return *g_desktop; }
void SetDesktop(DesktopService* service) { g_desktop = service ? service : &g_null; }

}  // namespace jl
