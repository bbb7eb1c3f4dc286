// The cab view of every player car: from the driver's eyes the top of the steering wheel's rim
// is on the screen and nothing of the car's model (dashboard, pillars, doors) stands in front
// of it, so the cab view shows a wheel in front of a dashboard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cameras/vehicle_view.h"
#include "engine/engine.h"
#include "platform/render.h"

namespace {

// Where the segment a→b first crosses triangle (p0, p1, p2), as a fraction of it; -1 if not.
float Crossing(jl::Vec3 a, jl::Vec3 b, jl::Vec3 p0, jl::Vec3 p1, jl::Vec3 p2) {
    const jl::Vec3 d = b - a, e1 = p1 - p0, e2 = p2 - p0;
    const jl::Vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    if (std::fabs(det) < 1e-9f) return -1;
    const jl::Vec3 s = a - p0;
    const float u = glm::dot(s, h) / det;
    const jl::Vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) / det;
    const float t = glm::dot(e2, q) / det;
    return u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < 1 ? t : -1;
}

// The model part the segment eye→target crosses first and where along it, or "".
std::string FirstModelPartCrossed(const jl::GameObject& car, const jl::Transform& skip,
                                  jl::Vec3 eye, jl::Vec3 target) {
    std::string hit;
    float nearest = 1;
    for (const jl::MeshFilter* f : car.GetComponentsInChildren<jl::MeshFilter>()) {
        const jl::Mesh* m = f->mesh;
        if (!m || m->path().rfind("vehicles/models/", 0) != 0) continue;
        if (f->transform().IsChildOf(skip)) continue;
        const jl::Mat4& world = f->transform().localToWorldMatrix();
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const float t = Crossing(eye, target,
                                     jl::TransformPoint(world, m->vertices[m->indices[i]]),
                                     jl::TransformPoint(world, m->vertices[m->indices[i + 1]]),
                                     jl::TransformPoint(world, m->vertices[m->indices[i + 2]]));
            if (t >= 0 && t < nearest) nearest = t, hit = m->path() + " at " + std::to_string(t);
        }
    }
    return hit;
}

TEST(CabView, TheRimOfTheSteeringWheelIsInViewAndClearOfTheCab) {
    constexpr float kHalfFov = 30;  // the driving camera's vertical field of view is 60°
    jl::HeadlessRunner run;
    for (int car = 0; car < 6; ++car) {
        const std::string path = "vehicles/Vehicle" + std::to_string(car);
        SCOPED_TRACE(path);
        const jl::Prefab* prefab = jl::Assets::Load<jl::Prefab>(path);
        ASSERT_NE(prefab, nullptr);
        jl::GameObject* v = jl::Instantiate(*prefab, jl::Vec3(0), jl::kIdentity);
        const auto* view = v->GetComponent<VehicleView>();
        ASSERT_TRUE(view && view->driverView && view->steeringWheel);
        const jl::MeshFilter* rim =
            view->steeringWheel->gameObject().GetComponentInChildren<jl::MeshFilter>();
        ASSERT_TRUE(rim && rim->mesh);

        const jl::Vec3 eye = view->driverView->position();
        // just inside the top of the rim, in the wheel's own space
        const jl::Vec3 top = rim->transform().TransformPoint({0, rim->mesh->boundsMax.y * 0.9f, 0});
        const jl::Vec3 ahead = top - eye;
        const float below = glm::degrees(std::atan2(-ahead.y, ahead.z));
        EXPECT_GT(ahead.z, 0.3f) << "the wheel is out of the driver's reach";
        EXPECT_LT(below, kHalfFov - 3) << "the rim is below the bottom of the screen";
        EXPECT_EQ(FirstModelPartCrossed(*v, *view->steeringWheel, eye, top), "");
        jl::Destroy(v);
        run.Step(1);
    }
}

}  // namespace
