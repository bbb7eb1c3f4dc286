// Builders for traffic tests: roads with marker objects, made the way scene files make them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/loader.h"
#include "engine/world.h"
#include "platform/scene.h"

namespace traffictest {

inline std::string Vec(jl::Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           "]";
}

struct RoadDef {
    std::vector<jl::Vec3> points;
    int lanes = 2;
    float spacing = 3;
    bool loop = false;
    std::string direction = "JalurKiri";
    std::string type = "WalkPath";
    bool markers = true;  // marker objects for the points (else only the stored points)
    std::string extra = {};  // more fields of the component, as JSON members with a leading comma
};

// The JSON of one road object with its markers as children (ids prefixed by name).
inline std::string RoadJson(const std::string& name, const RoadDef& r) {
    std::string markers, refs, pts;
    for (size_t k = 0; k < r.points.size(); ++k) {
        const std::string id = name + "_p" + std::to_string(k);
        markers += std::string(k ? "," : "") + "{\"id\": \"" + id + "\", \"name\": \"P" +
                   std::to_string(k) + "\", \"position\": " + Vec(r.points[k]) + "}";
        refs += std::string(k ? "," : "") + "\"#" + id + "\"";
        pts += std::string(k ? "," : "") + Vec(r.points[k]);
    }
    return "{\"name\": \"" + name + "\", \"components\": [{\"type\": \"" + r.type +
           "\", \"numberOfWays\": " + std::to_string(r.lanes) +
           ", \"lineSpacing\": " + std::to_string(r.spacing) +
           ", \"loopPath\": " + (r.loop ? "true" : "false") + ", \"direction\": \"" + r.direction +
           "\", \"pathPoint\": [" + pts + "]" +
           (r.markers ? ", \"pathPointTransform\": [" + refs + "]" : std::string()) + r.extra +
           "}], \"children\": [" + (r.markers ? markers : std::string()) + "]}";
}

// Builds and activates scene objects from a list of object JSONs.
inline std::vector<jl::GameObject*> Build(const std::vector<std::string>& objects) {
    std::string text = "{\"objects\": [";
    for (size_t i = 0; i < objects.size(); ++i) text += (i ? "," : "") + objects[i];
    text += "]}";
    std::vector<jl::GameObject*> roots;
    jl::World& world = jl::World::Current();
    EXPECT_TRUE(jl::BuildFromText(world, text, "test", roots)) << text;
    for (jl::GameObject* o : roots) world.Activate(*o);
    return roots;
}

template <class T>
T* BuildRoad(const RoadDef& r, const std::string& name = "Road") {
    auto roots = Build({RoadJson(name, r)});
    return roots.empty() ? nullptr : roots[0]->GetComponent<T>();
}

// Points along +Z every `step` metres from the origin.
inline std::vector<jl::Vec3> Straight(int count, float step = 10) {
    std::vector<jl::Vec3> p;
    for (int k = 0; k < count; ++k) p.push_back(jl::Vec3(0, 0, step * k));
    return p;
}

inline void ExpectNear(jl::Vec3 a, jl::Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace traffictest
