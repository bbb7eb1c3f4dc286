// SDL's side of input: turns SDL events into the engine's InputEvents (platform/input.h).
#pragma once

#include <SDL.h>

#include <string>

namespace jl {

// Translates one SDL event and queues the result as device input. The input devices system
// registers it as an SDL event listener; tests call it (or DispatchSdlEvent) directly.
void HandleSdlEvent(const SDL_Event& event);

// The engine's key name of an SDL key ("a", "left", "left shift", "[1]" …), "" when unnamed.
std::string SdlKeyName(SDL_Keycode key);

}  // namespace jl
