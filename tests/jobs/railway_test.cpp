// The railway of the jobs' test ground: a train of a locomotive and four wagons runs round its
// loop and crosses the road at two level crossings. Whenever any part of the train is on the
// road, that crossing's barriers are down, its bell rings, its lamps flash and its red-light
// markers hold the traffic; the barriers are down before the train gets there and go up only
// once it has passed; and the bell rings only while the crossing is closed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/engine.h"
#include "jobs/ka_manager.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/time.h"
#include "support/scene_text.h"
#include "world/waypoint.h"

using jl::test::Named;

namespace {

struct Part {
    jl::Transform* t;
    float half;  // half its length
};

struct Crossing {
    jl::Transform* t = nullptr;  // origin where the road meets the rails, +z along the track
    jl::Animator* barriers[2] = {};
    jl::Transform* booms[2] = {};
    jl::AudioSource* bell = nullptr;
    jl::GameObject* blocker = nullptr;
    bool closed() const { return barriers[0]->IsInState("KAclose"); }
    // Both booms down: within a few degrees of lying flat.
    bool down() const {
        for (const jl::Transform* b : booms)
            if (std::abs((b->TransformPoint(jl::Vec3(3, 0, 0)) - b->position()).y) > 0.3f)
                return false;
        return true;
    }
};

constexpr float kRoadHalf = 3.5f + 1.0f;  // the carriageway and a metre beyond

}  // namespace

TEST(Railway, BarriersAreDownWhileTheTrainIsOnTheRoadAndTheBellRingsOnlyWhileClosed) {
    jl::HeadlessRunner run(1.0f / 50);
    ASSERT_TRUE(run.LoadScene("JobsTest"));
    run.Step(1);
    std::vector<Part> train{{&Named("Lokomotif")->transform(), 7.5f}};
    for (int k = 1; k <= 4; ++k)
        train.push_back({&Named("Gerbong" + std::to_string(k))->transform(), 6.2f});
    std::array<Crossing, 2> crossings;
    for (int i = 0; i < 2; ++i) {
        Crossing& c = crossings[i];
        c.t = &Named("PerlintasanKA" + std::to_string(i + 1))->transform();
        for (int b = 0; b < 2; ++b) {
            jl::Transform* palang = c.t->GetChild(b + 1);
            c.barriers[b] = palang->gameObject().GetComponent<jl::Animator>();
            c.booms[b] = palang;
        }
        c.bell = c.t->GetChild(1)->gameObject().GetComponent<jl::AudioSource>();
        c.blocker = &c.t->GetChild(3)->gameObject();
    }

    std::array<int, 2> closings{}, trainOnRoad{};
    std::array<float, 2> closedAt{-1, -1};
    std::array<bool, 2> wasClosed{}, wasOnRoad{};
    for (int frame = 0; frame < 140 * 50; ++frame) {  // two laps; both crossings open at the end
        run.Step(1);
        const float now = jl::Time::time();
        for (int i = 0; i < 2; ++i) {
            Crossing& c = crossings[i];
            bool onRoad = false;
            for (const Part& p : train) {
                const jl::Vec3 front =
                    c.t->InverseTransformPoint(p.t->position() + p.t->forward() * p.half);
                const jl::Vec3 rear =
                    c.t->InverseTransformPoint(p.t->position() - p.t->forward() * p.half);
                if (std::abs(front.x) > 20) continue;  // the loop's far side
                if (std::min(front.z, rear.z) < kRoadHalf && std::max(front.z, rear.z) > -kRoadHalf)
                    onRoad = true;
            }
            const bool closed = c.closed();
            if (closed && !wasClosed[i]) {
                ++closings[i];
                closedAt[i] = now;
            }
            if (onRoad && !wasOnRoad[i]) {
                ++trainOnRoad[i];
                EXPECT_GT(now - closedAt[i], 2.5f)
                    << "crossing " << i + 1 << ": the barriers came down (2.5 s) before the train";
            }
            if (!closed && wasClosed[i]) {
                EXPECT_FALSE(onRoad) << "crossing " << i + 1 << " opened under the train";
            }
            if (onRoad) {
                EXPECT_TRUE(closed && c.down()) << "crossing " << i + 1 << " at " << now;
                EXPECT_TRUE(c.blocker->activeSelf());
            }
            EXPECT_EQ(c.bell->isPlaying(), closed) << "crossing " << i + 1 << " at " << now;
            EXPECT_EQ(c.blocker->activeSelf(), closed);
            if (::testing::Test::HasFailure()) return;
            wasClosed[i] = closed;
            wasOnRoad[i] = onRoad;
        }
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(trainOnRoad[i], 2) << "crossing " << i + 1 << " was crossed each lap";
        EXPECT_EQ(closings[i], trainOnRoad[i]) << "crossing " << i + 1 << " closed once a pass";
        EXPECT_FALSE(crossings[i].closed()) << "open again once the train is away";
    }
}

// Each ferry of the test ground sails its path to the far quay and stops with its bow on the
// plate at the quay's end, straight on: a car can drive off there.
TEST(FerryPaths, EachFerryEndsBowOnAtTheFarQuaysPlate) {
    jl::HeadlessRunner run(1.0f / 50);
    ASSERT_TRUE(run.LoadScene("JobsTest"));
    run.Step(1);
    std::vector<jl::GameObject*> plates;  // each terminal's arrival plate
    for (const char* terminal : {"Terminal1", "Terminal2"})
        if (jl::Transform* p = Named(terminal)->transform().Find("Plate"))
            plates.push_back(&p->gameObject());
    ASSERT_EQ(plates.size(), 2u);
    for (const char* name : {"Kapal1", "Kapal2"}) {
        SCOPED_TRACE(name);
        jl::GameObject* ferry = Named(name);
        ASSERT_TRUE(ferry);
        auto* mover = ferry->GetComponent<WaypointMover>();
        mover->SetEnabled(true);
        for (int i = 0; i < 120 * 50 && mover->currentWaypoint != -1; ++i) run.Step(1);
        ASSERT_EQ(mover->currentWaypoint, -1) << "the path ends";
        const jl::Transform& f = ferry->transform();
        const jl::Vec3 bow = f.position() + f.forward() * 18.0f;
        const jl::GameObject* plate = plates[0];
        for (jl::GameObject* p : plates)
            if (jl::Distance(p->transform().position(), bow) <
                jl::Distance(plate->transform().position(), bow))
                plate = p;
        const jl::Vec3 local = plate->transform().InverseTransformPoint(bow);
        EXPECT_NEAR(local.x, 0, 0.8f) << "centred on the plate";
        EXPECT_GT(local.z, -1.5f) << "the bow is under the plate (3 m long)";
        EXPECT_LT(local.z, 1.5f);
        EXPECT_NEAR(local.y, 0.1f, 0.05f) << "the deck level with the plate's top";
        const float facing = jl::Dot(f.forward(), -plate->transform().forward());
        EXPECT_GT(facing, std::cos(3.0f * 3.14159265f / 180)) << "straight on";
    }
}
