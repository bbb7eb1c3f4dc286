// Input scripts: any text is refused with a reason or compiled into a timeline of bounded size.
#include "engine/replay.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<jl::InputTimeline> t = jl::ParseInputScript(fuzz::Text(data, size), &error);
    if (!t) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    size_t events = 0;
    for (const jl::InputTimeline::Run& run : t->runs) events += run.events.size();
    if (events > size_t(jl::kMaxScriptEvents) || t->frameCount() > jl::kMaxInputFrames + 1)
        __builtin_trap();
    return 0;
}
