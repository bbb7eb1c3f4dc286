#include <utility>
#include <vector>

#include "sdl/events.h"

namespace jl {
namespace {

struct Entry {
    int id;
    SdlEventListener listener;
};

std::vector<Entry>& Listeners() {
    static std::vector<Entry> listeners;
    return listeners;
}

int g_nextId = 1;

}  // namespace

int AddSdlEventListener(SdlEventListener listener) {
    const int id = g_nextId++;
    Listeners().push_back({id, std::move(listener)});
    return id;
}

void RemoveSdlEventListener(int id) {
    auto& l = Listeners();
    std::erase_if(l, [id](const Entry& e) { return e.id == id; });
}

void DispatchSdlEvent(const SDL_Event& event) {
    // A copy, so a listener may add or remove listeners while it runs.
    const std::vector<Entry> listeners = Listeners();
    for (const Entry& e : listeners) e.listener(event);
}

}  // namespace jl
