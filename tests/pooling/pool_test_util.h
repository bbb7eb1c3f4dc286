// Small builders for pool tests: object templates and registries made from scene text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/world.h"
#include "platform/assets.h"

namespace pooltest {

// Registers an object template under an asset path, built from the JSON of one object.
inline jl::Prefab* MakeTemplate(const std::string& path, const std::string& objectJson) {
    std::vector<jl::GameObject*> roots;
    const std::string text = "{\"objects\": [" + objectJson + "]}";
    EXPECT_TRUE(jl::BuildFromText(jl::World::Templates(), text, path, roots));
    return jl::Assets::Add<jl::Prefab>(path, std::make_unique<jl::Prefab>(roots.at(0)));
}

// Builds scene objects from text into the running world and activates them.
inline std::vector<jl::GameObject*> Build(const std::string& text) {
    std::vector<jl::GameObject*> roots;
    jl::World& world = jl::World::Current();
    EXPECT_TRUE(jl::BuildFromText(world, text, "test", roots));
    for (jl::GameObject* r : roots) world.Activate(*r);
    return roots;
}

}  // namespace pooltest
