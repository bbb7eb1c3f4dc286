// Scene and template files: any text is refused with one line, or built and activated (the
// components' Awake with whatever field values it holds) and then destroyed.
#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "fuzz_util.h"
#include "platform/assets.h"
#include "platform/scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static jl::HeadlessRunner* run = new jl::HeadlessRunner();  // one engine for every input
    const std::string text = fuzz::Text(data, size);
    std::vector<jl::GameObject*> roots;
    if (jl::BuildFromText(run->world(), text, "fuzz.json", roots))
        for (jl::GameObject* o : roots) run->world().Activate(*o);
    if (std::unique_ptr<jl::Prefab> prefab = jl::TemplateFromText(text, "fuzz_template.json"))
        jl::Instantiate(*prefab);
    run->world().DestroyAllForLoad();
    return 0;
}
