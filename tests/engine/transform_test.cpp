// Hierarchies: world and local poses, re-parenting with and without keeping the world pose.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/scene.h"

#include "expect_vec.h"

using namespace jl;

TEST(Transforms, ChildrenRideWithTheirParent) {
    HeadlessRunner run;
    GameObject* p = GameObject::Create("p");
    GameObject* c = GameObject::Create("c", &p->transform());
    c->transform().SetLocalPosition(Vec3(0, 0, 2));
    p->transform().SetPositionAndRotation(Vec3(10, 0, 0), Euler(0, 90, 0));
    ExpectVec(c->transform().position(), Vec3(12, 0, 0));
    ExpectVec(c->transform().forward(), kRight);
    const uint32_t v = c->transform().version();
    p->transform().Translate(Vec3(0, 0, 1));  // along its own forward (+X now)
    EXPECT_NE(c->transform().version(), v);
    ExpectVec(c->transform().position(), Vec3(13, 0, 0));
    ExpectVec(p->transform().InverseTransformPoint(Vec3(13, 0, 0)), Vec3(0, 0, 2));
}

TEST(Transforms, ReparentKeepsWorldPoseOrLocalValues) {
    HeadlessRunner run;
    GameObject* ferry = GameObject::Create("ferry");
    ferry->transform().SetPositionAndRotation(Vec3(100, 0, 0), Euler(0, 180, 0));
    GameObject* car = GameObject::Create("car");
    car->transform().SetPosition(Vec3(101, 1, 0));
    car->transform().SetParent(&ferry->transform(), true);
    ExpectVec(car->transform().position(), Vec3(101, 1, 0));
    ExpectVec(car->transform().localPosition(), Vec3(-1, 1, 0));
    GameObject* other = GameObject::Create("other");
    other->transform().SetLocalPosition(Vec3(5, 0, 0));
    other->transform().SetParent(&ferry->transform(), false);
    ExpectVec(other->transform().position(), Vec3(95, 0, 0));
    EXPECT_EQ(ferry->transform().childCount(), 2);
    EXPECT_EQ(ferry->transform().GetChild(1), &other->transform());
    EXPECT_EQ(ferry->transform().GetChild(2), nullptr);
    EXPECT_EQ(ferry->transform().Find("car"), &car->transform());
    car->transform().SetParent(nullptr);
    ExpectVec(car->transform().position(), Vec3(101, 1, 0));
    EXPECT_EQ(ferry->transform().childCount(), 1);
}

TEST(Transforms, InstanceIdsAreUniqueAmongLiveObjects) {
    HeadlessRunner run;
    std::vector<int> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(GameObject::Create()->GetInstanceID());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}
