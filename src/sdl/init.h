// Every SDL subsystem opens through here.
#pragma once

#include <SDL.h>

namespace jl {

// The game stops on SIGINT and SIGTERM by itself, after the frame in progress and with the
// recording and settings finished. SDL must not put in handlers of its own: they would turn those
// signals into a quit event, which a headless run never reads, so it would never stop.
inline int InitSdlSubSystem(Uint32 flags) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(flags);
}

}  // namespace jl
