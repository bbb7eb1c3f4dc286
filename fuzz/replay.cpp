// Recordings: any text is refused with a reason, or read into a timeline whose events write
// out and read back as the same events.
#include "engine/replay.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<jl::InputTimeline> t = jl::ParseReplay(fuzz::Text(data, size), &error);
    if (!t) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    for (const jl::InputTimeline::Run& run : t->runs)
        for (const jl::InputEvent& e : run.events) {
            jl::InputEvent again;
            if (!jl::ParseInputEvent(jl::FormatInputEvent(e), again) || !(again == e))
                __builtin_trap();
        }
    return 0;
}
