// The engine's call order, checked as tables of "<object>.<callback>@<frame>".
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/frame.h"
#include "engine/world.h"
#include "probe.h"

using namespace jl;

namespace {

// Creates a probe object during the Update of a chosen frame.
class Spawner : public Component {
    JL_COMPONENT(Spawner, Component)
    int frame = 2;
    void Update() override {
        // frame is 2, so the new object misses the Start phase of the frame it is made in and gets
        // its Start in frame 3.
        if (Time::frameCount() != frame) return;
        GameObject* o = GameObject::Create("B");
        o->SetActive(false);  // so the probe is named before its first callback
        o->AddComponent<Probe>()->label = "B";
        o->SetActive(true);
    }
};
void Spawner::Reflect(TypeBuilder<Spawner>& b) { b.Field("frame", &Spawner::frame); }
JL_REGISTER(Spawner)

std::vector<std::string> Of(const std::string& label) {
    // Picks out one probe's entries and drops the label and the dot, so "A.Awake@0" comes back as
    // "Awake@0" for label "A". A label that never logged gives an empty list.
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test. The dot belongs to the prefix, so label "A" would
    // not pick up entries of a label such as "AB".
    for (const auto& l : ProbeLog::lines())
        if (l.rfind(label + ".", 0) == 0) out.push_back(l.substr(label.size() + 1));
    return out;
}

// Builds the object through the World so that the label is in place before Activate delivers the
// first callbacks. With Create and AddComponent on an active object, Awake would be logged under
// the default label "p". With active false, Activate logs nothing until the object is switched on
// later.
Probe* MakeProbe(const std::string& label, bool active = true) {
    GameObject* o = World::Current().NewObject(label, nullptr);
    World::SetActiveSelfWhileBuilding(*o, active);
    auto* p = static_cast<Probe*>(World::Current().NewComponent(*o, Probe::StaticType()));
    p->label = label;
    World::Current().Activate(*o);
    return p;
}

// Shared by the tests that compare logs: it starts from an empty log and a runner whose counter
// still reads 0, which is why probes made before the first Step log "@0".
class FrameOrder : public ::testing::Test {
protected:
    // The log is a static list that outlives a test, so entries of an earlier test would otherwise
    // show up in Of.
    void SetUp() override { ProbeLog::lines().clear(); }
    HeadlessRunner run{0.02f};  // one physics step per frame
};

}  // namespace

// Four probes take different ways into the loop: A exists from the start, B is created inside an
// Update, C is activated late, and D is disabled and enabled again.
TEST_F(FrameOrder, CallbacksOfObjectsCreatedActivatedAndToggled) {
    MakeProbe("A");
    Probe* c = MakeProbe("C", /*active=*/false);
    Probe* d = MakeProbe("D");
    GameObject::Create("spawner")->AddComponent<Spawner>();

    run.Step(1);
    // Runs between frames while the counter still reads 1, hence "OnDisable@1". D then logs
    // nothing during frame 2.
    d->SetEnabled(false);
    run.Step(1);  // frame 2: the spawner creates B
    // C wakes here, after frame 2 has finished, so Awake and OnEnable carry @2 and Start waits for
    // frame 3, just as for B, which was made inside frame 2.
    c->gameObject().SetActive(true);
    d->SetEnabled(true);
    run.Step(1);

    using V = std::vector<std::string>;
    EXPECT_EQ(Of("A"), (V{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "Update@1",
                          "LateUpdate@1", "FixedUpdate@2", "Update@2", "LateUpdate@2",
                          "FixedUpdate@3", "Update@3", "LateUpdate@3"}));
    EXPECT_EQ(Of("B"), (V{"Awake@2", "OnEnable@2", "Start@3", "FixedUpdate@3", "Update@3",
                          "LateUpdate@3"}));
    EXPECT_EQ(Of("C"), (V{"Awake@2", "OnEnable@2", "Start@3", "FixedUpdate@3", "Update@3",
                          "LateUpdate@3"}));
    // D gets OnEnable a second time but not Awake or Start, which come once in a probe's life.
    EXPECT_EQ(Of("D"), (V{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "Update@1",
                          "LateUpdate@1", "OnDisable@1", "OnEnable@2", "FixedUpdate@3",
                          "Update@3", "LateUpdate@3"}));
}

TEST_F(FrameOrder, DestroyTakesEffectAtTheEndOfTheFrame) {
    Probe* a = MakeProbe("A");
    run.Step(1);
    // Called after frame 1, so the request waits for the Destroy phase near the end of frame 2,
    // and the object still counts as alive two lines below.
    Destroy(&a->gameObject());
    EXPECT_FALSE(Of("A").empty());
    EXPECT_TRUE(IsAliveObject(a->gameObject().GetInstanceID()));
    // The id is copied while the object exists. After the next step the pointer must not be
    // followed, but the number can still be looked up.
    const int id = a->gameObject().GetInstanceID();
    run.Step(1);
    EXPECT_FALSE(IsAliveObject(id));
    const auto log = Of("A");
    // Guards the index size() - 2 below, which would wrap around on a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "OnDisable@2");
    EXPECT_EQ(log.back(), "OnDestroy@2");
}

TEST_F(FrameOrder, DeactivatingAParentDisablesTheSubtreeAndStartWaitsForActivation) {
    Probe* parent = MakeProbe("P");
    // The child is built by hand, not with MakeProbe, because it needs a parent and that helper
    // passes nullptr.
    GameObject* child = World::Current().NewObject("K", &parent->transform());
    World::SetActiveSelfWhileBuilding(*child, false);
    static_cast<Probe*>(World::Current().NewComponent(*child, Probe::StaticType()))->label = "K";
    World::Current().Activate(*child);
    run.Step(1);
    EXPECT_TRUE(Of("K").empty());  // created inactive: nothing yet, not even Awake
    // The parent is still active here, so K wakes at once. The next line switches it off again
    // through the parent before a Start phase has run, which leaves Start owed.
    child->SetActive(true);
    parent->gameObject().SetActive(false);
    run.Step(1);
    using V = std::vector<std::string>;
    EXPECT_EQ(Of("K"), (V{"Awake@1", "OnEnable@1", "OnDisable@1"}));
    // K gets OnEnable again without a second Awake, and the Start it still owes comes in frame 3.
    parent->gameObject().SetActive(true);
    run.Step(1);
    EXPECT_EQ(Of("K"), (V{"Awake@1", "OnEnable@1", "OnDisable@1", "OnEnable@2", "Start@3",
                          "FixedUpdate@3", "Update@3", "LateUpdate@3"}));
}

TEST(FramePhases, OrderIsWrittenDownOnce) {
    HeadlessRunner run(0.05f);  // 2.5 steps: frames alternate between 2 and 3 physics steps
    std::vector<Phase> seen;
    // The observer is told of PhysicsSteps once per frame, however many steps run inside that
    // phase.
    run.engine().SetPhaseObserver([&](Phase p) { seen.push_back(p); });
    run.Step(1);
    EXPECT_EQ(seen, std::vector<Phase>(kFrameOrder.begin(), kFrameOrder.end()));
    // The order is spelled out a second time so that an edit to kFrameOrder fails here, where the
    // check above would follow the edit.
    const std::vector<Phase> expected = {
        Phase::Input,   Phase::SceneSwitch, Phase::Start,      Phase::PhysicsSteps,
        Phase::UIEvents, Phase::Update,     Phase::Routines,   Phase::Invokes,
        Phase::Animation, Phase::LateUpdate, Phase::Audio,     Phase::Render,
        Phase::RenderUI, Phase::EndOfFrame, Phase::Present,    Phase::Destroy,
        Phase::SavePrefs};
    EXPECT_EQ(seen, expected);
}

// The back-ends run in the table's order, one system per slot, whatever order they registered in.
TEST(FramePhases, BackEndsRunInTheOrderOfTheSystemTable) {
    HeadlessRunner run;  // no window: no event pump, the headless renderer
    const std::vector<SystemSlot> expected = {SystemSlot::UI,          SystemSlot::Animation,
                                              SystemSlot::Audio,       SystemSlot::Physics,
                                              SystemSlot::DeviceInput, SystemSlot::Input,
                                              SystemSlot::Screenshots, SystemSlot::Render};
    // Slots are compared by name so that a mismatch prints readable words.
    std::vector<std::string_view> names, expectedNames;
    for (SystemSlot s : run.engine().systemSlots()) names.push_back(SlotName(s));
    for (SystemSlot s : expected) expectedNames.push_back(SlotName(s));
    EXPECT_EQ(names, expectedNames);
}

TEST(FramePhases, PhysicsStepsAccumulateAndAreCapped) {
    struct Case {
        float frameTime;
        int frames;
        int expectedSteps;
    };
    // The steps last 0.02 s: 10 frames of 0.01 s make 0.1 s and 5 steps, 4 frames of 0.05 s make
    // 0.2 s and 10 steps. The 1 s frame counts as 0.333 s, which holds 16 whole steps.
    for (const Case c : {Case{0.02f, 10, 10}, Case{0.01f, 10, 5}, Case{0.05f, 4, 10},
                         Case{1.0f, 1, 16}}) {  // a long frame is capped at 1/3 s of game time
        // A new runner per case keeps time left over from one case out of the next count.
        HeadlessRunner run(c.frameTime);
        ProbeLog::lines().clear();
        MakeProbe("S");
        run.Step(c.frames);
        const auto log = Of("S");
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& l) { return l.rfind("FixedUpdate", 0) == 0; }),
                  c.expectedSteps)
            << "frame time " << c.frameTime;
    }
}

TEST(FramePhases, TimeScaleZeroPausesGameTimeButNotUnscaledTime) {
    HeadlessRunner run(0.1f);
    run.Step(2);
    Time::SetTimeScale(0);
    run.Step(3);
    // Game time stays at the 2 x 0.1 s from before the pause, while unscaled time counts all 5
    // frames.
    EXPECT_NEAR(Time::time(), 0.2f, 1e-5f);
    EXPECT_NEAR(Time::unscaledTime(), 0.5f, 1e-5f);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    // The scale is set through a static call, not on this runner, so it is put back before other
    // tests run.
    Time::SetTimeScale(1);
}
