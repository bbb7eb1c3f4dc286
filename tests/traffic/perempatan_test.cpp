// The traffic-light cycle of a four-way intersection.
#include "traffic/perempatan.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/time.h"
#include "traffic/traffic_test_util.h"

namespace {

// Runs one intersection through its light cycle frame by frame and checks which approach is green.
// SetUp builds twelve light objects and the component that refers to them; each test then steps
// the shared runner until the component's timer reaches a chosen time and reads the objects'
// active states through ExpectGreen.
class Intersection : public ::testing::Test {
protected:
    void SetUp() override {
        std::string objects, fields;
        for (int a = 1; a <= 4; ++a)
            for (const char* kind : {"Lampu", "Merah", "Hijau"}) {
                const std::string id = std::string(kind) + std::to_string(a);
                objects += R"({"id": ")" + id + R"(", "name": ")" + id + R"("},)";
                // Each field refers to an object by id, so a = 1 adds , "Lampu1": "#Lampu1" after
                // the component's type. The leading comma continues that JSON object.
                fields += R"(, ")" + id + R"(": "#)" + id + R"(")";
            }
        auto roots = traffictest::Build(
            {objects + R"({"name": "Perempatan", "components": [{"type": "Perempatan")" + fields +
             "}]}"});
        // The component's object comes after the twelve lights in the list, hence back().
        perempatan = roots.back()->GetComponent<Perempatan>();
    }

    // "1": approach 1 green, the others red; checks all twelve objects.
    void ExpectGreen(int approach, const std::string& when) {
        Perempatan& p = *perempatan;
        jl::GameObject* lights[4][3] = {{p.Lampu1, p.Merah1, p.Hijau1},
                                        {p.Lampu2, p.Merah2, p.Hijau2},
                                        {p.Lampu3, p.Merah3, p.Hijau3},
                                        {p.Lampu4, p.Merah4, p.Hijau4}};
        for (int i = 0; i < 4; ++i) {
            const bool green = i + 1 == approach;
            // Lampu is expected to match Merah: both are on while the approach is not green.
            EXPECT_EQ(lights[i][0]->activeSelf(), !green) << when << ": Lampu" << i + 1;
            EXPECT_EQ(lights[i][1]->activeSelf(), !green) << when << ": Merah" << i + 1;
            EXPECT_EQ(lights[i][2]->activeSelf(), green) << when << ": Hijau" << i + 1;
        }
    }

    jl::HeadlessRunner run{0.25f};  // exact binary steps: the window edges fall on frames
    Perempatan* perempatan = nullptr;
};

TEST_F(Intersection, PhasesFollowTheirWindowsAndKeepTheLightsThroughTheGaps) {
    run.Step();
    ExpectGreen(1, "first frame");
    struct Case {
        float t;
        int green;
    };
    // Times must ascend, because the loop only steps forward. 9.5 falls in a gap, where approach 1
    // stays green until 10.
    for (const Case c :
         {Case{8.75f, 1}, Case{9.0f, 1}, Case{9.5f, 1}, Case{10.0f, 2}, Case{19.5f, 2},
          Case{20.0f, 3}, Case{29.75f, 3}, Case{30.0f, 4}, Case{38.75f, 4}}) {
        while (perempatan->timer < c.t) run.Step();
        ASSERT_FLOAT_EQ(perempatan->timer, c.t);
        ExpectGreen(c.green, "t = " + std::to_string(c.t));
    }
}

TEST_F(Intersection, TheCycleRestartsAtThirtyNineSeconds) {
    while (perempatan->timer < 38.75f) run.Step();
    run.Step();  // t reaches 39: the timer restarts and nothing switches
    EXPECT_FLOAT_EQ(perempatan->timer, 0);
    // Approach 4 is still green although the timer already reads 0; approach 1 takes over a frame
    // later.
    ExpectGreen(4, "at 39 s");
    run.Step();
    EXPECT_FLOAT_EQ(perempatan->timer, 0.25f);
    ExpectGreen(1, "one frame later");
}

TEST_F(Intersection, ALongFrameFromPhaseOneIntoPhaseTwoSwitchesStraightOver) {
    // Raises the cap on a frame's delta so the 1.3 s frame below counts in full: 8.9 + 1.3 = 10.2,
    // with no frame inside the gap from 9 to 10.
    jl::Time::SetMaximumDeltaTime(2);
    while (perempatan->timer < 8.75f) run.Step();
    run.SetFrameTime(0.15f);
    run.Step();
    EXPECT_NEAR(perempatan->timer, 8.9f, 1e-4f);
    ExpectGreen(1, "t = 8.9");
    run.SetFrameTime(1.3f);
    run.Step();
    EXPECT_NEAR(perempatan->timer, 10.2f, 1e-4f);
    ExpectGreen(2, "t = 10.2");
}

TEST_F(Intersection, MissingLightsAreSkipped) {
    perempatan->Hijau3 = nullptr;
    perempatan->Merah1 = nullptr;
    // 100 frames of 0.25 s make 25 s, inside phase 3, whose green light is null.
    run.Step(100);  // through phases 1 to 3
    // Hijau1 must still go off though its neighbour Merah1 is null.
    EXPECT_FALSE(perempatan->Hijau1->activeSelf());
    EXPECT_TRUE(perempatan->Hijau3 == nullptr);
}

}  // namespace
