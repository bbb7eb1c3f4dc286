// Start-up options for components: the command line's "--opt key=value" pairs and the named
// options main() forwards (e.g. "autopilot", "camera", "ads"). Tests set them directly.
#pragma once

#include <string>

namespace jl {

class CommandLine {
public:
    static void Set(const std::string& key, const std::string& value);
    static std::string Get(const std::string& key, const std::string& fallback = "");
    static bool Has(const std::string& key);
    static void Clear();
};

}  // namespace jl
