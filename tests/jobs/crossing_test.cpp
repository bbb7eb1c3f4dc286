// Railway crossings: the train's KAManager closes a crossing at its closing volume and opens it
// at the opening volume beyond the road, and the direction flag lets a train running back use the
// same pair the other way round.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "jobs/ka_manager.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "support/scene_text.h"

using jl::test::Named;

namespace {

std::string Box(const std::string& name, const std::string& tag, float x) {
    return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" +
           std::to_string(x) + R"(, 0, 0],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [2, 3, 4] } ] })";
}

// The crossing's closing volume at x -20, the road at 0, the opening volume at +20; the train
// (a 4 m box) starts at x -40.
std::string CrossingScene(bool maju = true) {
    return R"({ "name": "Crossing", "children": [)" + Box("Close", "KAclose", -20) + R"(,
        { "name": "Palang1", "components": [
            { "type": "Animator", "controller": "anim/barrier" },
            { "type": "AudioSource", "clip": "sounds/crossing_bell", "loop": true,
              "playOnAwake": false } ] },
        { "name": "Palang2", "components": [ { "type": "Animator", "controller": "anim/barrier" } ] },
        { "name": "Blocker", "active": false } ] },)" +
           Box("Open", "KAopen", 20) + R"(,
      { "name": "Train", "position": [-40, 0, 0], "components": [
          { "type": "Rigidbody", "isKinematic": true, "useGravity": false },
          { "type": "BoxCollider", "size": [4, 3, 2] },
          { "type": "KAManager", "Maju": )" +
           (maju ? "true" : "false") + " } ] }";
}

struct Crossing {
    jl::HeadlessRunner run{1.0f / 50};
    explicit Crossing(bool maju = true) { jl::test::BuildObjects(CrossingScene(maju)); }
    KAManager* train() { return Named("Train")->GetComponent<KAManager>(); }
    // Drives the train to x, one metre a frame.
    void To(float x) {
        jl::Transform& t = Named("Train")->transform();
        while (std::abs(t.position().x - x) > 0.01f) {
            const float step = std::clamp(x - t.position().x, -1.0f, 1.0f);
            t.Translate(jl::Vec3(step, 0, 0), jl::Space::World);
            run.Step(1);
        }
        run.Step(1);
    }
    // "C" closed (both barriers in "KAclose", bell ringing, blocker on), "O" open (both in
    // "KAopen", silent, no blocker), "?" anything else; then ">" while Maju, "<" otherwise.
    std::string State() {
        const auto* a = Named("Palang1")->GetComponent<jl::Animator>();
        const auto* b = Named("Palang2")->GetComponent<jl::Animator>();
        const bool bell = Named("Palang1")->GetComponent<jl::AudioSource>()->isPlaying();
        const bool blocker = Named("Blocker")->activeSelf();
        std::string s = "?";
        if (a->IsInState("KAclose") && b->IsInState("KAclose") && bell && blocker) s = "C";
        if (a->IsInState("KAopen") && b->IsInState("KAopen") && !bell && !blocker) s = "O";
        return s + (train()->Maju ? ">" : "<");
    }
};

}  // namespace

TEST(KAManagerRuns, ForwardBackAndForwardAgain) {
    Crossing c;
    struct Leg {
        float x;            // the train drives there
        const char* state;  // then the crossing and the direction flag read
    };
    const Leg legs[] = {
        {-30, "O>"},  // before the crossing: open
        {-20, "C>"},  // in the closing volume: closed
        {0, "C>"},    // on the road, having left the closing volume
        {20, "O>"},   // in the opening volume: open again
        {30, "O<"},   // left it: running back would meet it first
        {20, "C<"},   // back into the opening volume: closes the same crossing
        {0, "C<"},
        {-20, "O<"},  // back into the closing volume: opens
        {-30, "O>"},  // left it: forward again
    };
    for (const Leg& leg : legs) {
        c.To(leg.x);
        EXPECT_EQ(c.State(), leg.state) << "at x " << leg.x;
    }
    EXPECT_EQ(c.train()->Palang1, Named("Palang1"));
    EXPECT_EQ(c.train()->Palang2, Named("Palang2"));
    EXPECT_EQ(c.train()->Sensor, Named("Blocker"));
    EXPECT_EQ(c.train()->Tanda, Named("Close"));
}

TEST(KAManagerRuns, ForwardThroughTheClosingVolumeWhileMajuIsFalseStaysOpen) {
    Crossing c;
    c.To(-20);
    c.To(30);  // forward through both: Maju is false now
    ASSERT_EQ(c.State(), "O<");
    Named("Train")->transform().SetPosition(jl::Vec3(-40, 0, 0));  // put back, meeting nothing
    c.run.Step(2);
    c.To(-20);
    EXPECT_EQ(c.State(), "O<") << "the closing volume opens";
    c.To(-10);
    EXPECT_EQ(c.State(), "O>");
}

TEST(KAManagerRuns, BeforeAnyCrossingIsKnownNothingHappens) {
    Crossing c(false);  // authored running back: it meets the opening volume first
    Named("Train")->transform().SetPosition(jl::Vec3(40, 0, 0));
    c.run.Step(2);
    c.To(20);
    EXPECT_EQ(c.State(), "O<") << "no barriers were known to close";
    EXPECT_FALSE(c.train()->closed());
}

// Taken off the line while it holds the crossing closed, a train opens it.
TEST(KAManagerRuns, ATrainSwitchedOffOrDestroyedOnTheCrossingOpensIt) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "switched off");
        Crossing c;
        c.To(-10);
        ASSERT_EQ(c.State(), "C>");
        if (destroy)
            jl::Destroy(Named("Train"));
        else
            Named("Train")->SetActive(false);
        c.run.Step(1);
        const auto* a = Named("Palang1")->GetComponent<jl::Animator>();
        EXPECT_TRUE(a->IsInState("KAopen"));
        EXPECT_FALSE(Named("Palang1")->GetComponent<jl::AudioSource>()->isPlaying());
        EXPECT_FALSE(Named("Blocker")->activeSelf());
    }
}

// A crossing parent lacking barriers or the blocking object: the rest still works.
TEST(KAManagerRuns, ACrossingWithMissingPartsDoesWhatItCan) {
    jl::HeadlessRunner run{1.0f / 50};
    jl::test::BuildObjects(R"({ "name": "Crossing", "children": [)" +
                           Box("Close", "KAclose", -20) + R"(,
          { "name": "Palang1", "components": [ { "type": "Animator", "controller": "anim/barrier" } ] } ] },)" +
                           Box("Open", "KAopen", 20) + R"(,
      { "name": "Train", "position": [-40, 0, 0], "components": [
          { "type": "Rigidbody", "isKinematic": true }, { "type": "BoxCollider", "size": [4, 3, 2] },
          { "type": "KAManager" } ] })");
    jl::Transform& t = Named("Train")->transform();
    for (int i = 0; i < 80; ++i) {
        t.Translate(jl::Vec3(1, 0, 0), jl::Space::World);
        run.Step(1);
        if (i == 25) {
            EXPECT_TRUE(Named("Palang1")->GetComponent<jl::Animator>()->IsInState("KAclose"));
        }
    }
    EXPECT_TRUE(Named("Palang1")->GetComponent<jl::Animator>()->IsInState("KAopen"));
    EXPECT_EQ(Named("Train")->GetComponent<KAManager>()->Palang2, nullptr);
}
