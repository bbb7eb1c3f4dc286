#include "platform/cmdline.h"

#include <utility>

namespace jl {
namespace {
StartOptions g_options;
}  // namespace

// Written before an engine starts and read on the main thread only.
const StartOptions& CommandLine::options() { return g_options; }
void CommandLine::Set(StartOptions options) { g_options = std::move(options); }
void CommandLine::Clear() { g_options = StartOptions{}; }

}  // namespace jl
