// Start-up options that components read, set from the command line before the engine starts
// (tests set them directly). Each is a typed field with its default.
//
//   jl::CommandLine::Set({.autopilot = true});   // a test; CommandLine::Clear() restores defaults
//   if (jl::CommandLine::options().autopilot) ...
#pragma once

#include <string>

namespace jl {

struct StartOptions {
    bool autopilot = false;  // --autopilot: the player's vehicle drives along the road by itself
    std::string camera = {};  // --camera: the driving camera's first mode ("" = as authored)
    std::string ads = {};     // --ads: house, instant or off ("" = the build's choice)
    bool lanes = false;       // --lanes: the traffic lane overlay from the start (F3 toggles)
    std::string time = {};    // --opt time=HH:MM: the time of day a drive starts at ("" = the
                              // setting's); checked by the clock, which warns and goes on
};

class CommandLine {
public:
    static const StartOptions& options();
    static void Set(StartOptions options);
    static void Clear();  // every option back to its default
};

}  // namespace jl
