// Hierarchies: world and local poses, re-parenting with and without keeping the world pose.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "expect_vec.h"
#include "platform/scene.h"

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

// Physics and culling keep a transform's version and look again only when it changes. Short
// runs of moves of any part of a small tree in a random order, with readers looking at some
// nodes in between (some at the pose, some at the version only): at the end of each run, a node
// whose world pose is not the one it had when its version was last read has a new version.
TEST(Transforms, EveryChangeOfAWorldPoseChangesTheVersionAReaderSaw) {
    HeadlessRunner run;
    std::vector<Transform*> nodes;
    for (int i = 0; i < 7; ++i)  // a root, two children, four grandchildren
        nodes.push_back(
            &GameObject::Create("n", i == 0 ? nullptr : nodes[(i - 1) / 2])->transform());
    // The world pose from the local values alone: working it out must not touch the transforms.
    auto worldOf = [&](size_t i) {
        Mat4 m(1);
        for (const Transform* t = nodes[i]; t; t = t->parent())
            m = TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
        return Vec3(m[3]);
    };
    std::vector<uint32_t> version(nodes.size());
    std::vector<Vec3> poseThen(nodes.size());
    auto readVersion = [&](size_t i) {
        version[i] = nodes[i]->version();
        poseThen[i] = worldOf(i);
    };
    for (size_t i = 0; i < nodes.size(); ++i) readVersion(i);
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int runs = 0; runs < 300; ++runs) {
        for (int step = 0; step < 8; ++step) {
            const size_t i = next(7);
            Transform& t = *nodes[i];
            switch (next(4)) {
                case 0:
                    t.SetLocalPosition(Vec3(next(9), next(9), next(9)));
                    break;
                case 1:
                    t.SetLocalRotation(Euler(0, next(4) * 90.0f, 0));
                    break;
                case 2:
                    (void)t.position();
                    break;  // a reader of the pose
                default:
                    readVersion(i);
                    break;  // a reader of the version
            }
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (worldOf(i) == poseThen[i]) continue;
            ASSERT_NE(nodes[i]->version(), version[i]) << "node " << i << ", run " << runs;
            ExpectVec(nodes[i]->position(), worldOf(i));
            readVersion(i);
        }
    }
}
