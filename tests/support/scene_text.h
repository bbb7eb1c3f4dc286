// Scenes for tests, written inline: build and activate {"objects": [...]} text, find by name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/world.h"

namespace jl::test {

inline std::vector<GameObject*> BuildObjects(const std::string& objectsJson,
                                             const std::string& label = "test scene") {
    std::vector<GameObject*> roots;
    const std::string text = R"({"objects": [)" + objectsJson + "]}";
    EXPECT_TRUE(BuildFromText(World::Current(), text, label, roots));
    for (GameObject* o : roots) World::Current().Activate(*o);
    return roots;
}

// The first live object with the name, active or not.
inline GameObject* Named(const std::string& name) {
    for (GameObject* o : World::Current().objects())
        if (o->name() == name && !o->destroyed()) return o;
    return nullptr;
}

}  // namespace jl::test
