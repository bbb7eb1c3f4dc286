// What every fuzz target shares: a quiet log (a refusal is the expected answer to most inputs)
// and the headless drivers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace fuzz {

inline void Quiet() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    jl::SetLogConsoleEnabled(false);
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
