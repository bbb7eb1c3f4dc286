// The SDL event stream for back-ends (input, touch, UI). The window's system polls every event
// once per frame in Phase::Input and hands each to the listeners in the order they were added,
// after handling window events (close, resize, focus, F11) itself.
#pragma once

#include <SDL.h>

#include <functional>

namespace jl {

using SdlEventListener = std::function<void(const SDL_Event&)>;

// Returns an id for RemoveSdlEventListener; a system removes its listener when it goes, so a
// later engine in the same process never calls into a destroyed one.
int AddSdlEventListener(SdlEventListener listener);
void RemoveSdlEventListener(int id);
// Hands one event to every listener (the event pump does; tests inject events with it).
void DispatchSdlEvent(const SDL_Event& event);

}  // namespace jl
