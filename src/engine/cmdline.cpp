#include "platform/cmdline.h"

#include <map>
#include <mutex>

namespace jl {
namespace {
std::mutex g_mutex;
std::map<std::string, std::string>& Options() {
    static std::map<std::string, std::string> options;
    return options;
}
}  // namespace

void CommandLine::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(g_mutex);
    Options()[key] = value;
}

std::string CommandLine::Get(const std::string& key, const std::string& fallback) {
    std::lock_guard lock(g_mutex);
    auto it = Options().find(key);
    return it == Options().end() ? fallback : it->second;
}

bool CommandLine::Has(const std::string& key) {
    std::lock_guard lock(g_mutex);
    return Options().count(key) > 0;
}

void CommandLine::Clear() {
    std::lock_guard lock(g_mutex);
    Options().clear();
}
}  // namespace jl
