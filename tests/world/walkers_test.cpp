// Walkers and animals on a real animation state machine: walk and idle from the follower, the
// special actions that hold until the machine is back idle, and the animals' random picks.
#include "world/walkers.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/time.h"
#include "world/animals.h"

using namespace jl;

namespace {

// A state machine with the figures' state names; "sit" (0.5 s) returns to `sitBack` at its end
// and "run" (0.6 s, looping) returns to `runBack` after two cycles, when those are given.
struct Machine {
    // The states keep raw pointers to these clips, and the animators point at `controller`, so a
    // Machine has to stay alive while frames are run on its figures.
    std::vector<std::unique_ptr<AnimationClip>> clips;
    AnimatorController controller;

    // An empty `sitBack` or `runBack` means that state gets no way back. The states are added
    // first, because the default state and the transitions are looked up by name among them.
    Machine(const std::string& idle, const std::string& sitBack, const std::string& runBack) {
        for (const char* name : {"walk", "idle1", "idle", "run", "sit", "eat", "Take 001"}) {
            auto clip = std::make_unique<AnimationClip>();
            clip->name = name;
            clip->length = std::string(name) == "sit"   ? 0.5f
                           : std::string(name) == "run" ? 0.6f
                                                        : 1.0f;
            clip->loop = std::string(name) != "sit";
            AnimatorController::State s;
            s.name = name;
            s.clip = clip.get();
            controller.states.push_back(s);
            clips.push_back(std::move(clip));
        }
        controller.defaultState = controller.FindState(idle);
        auto back = [&](const char* from, const std::string& to, float exitTime) {
            if (to.empty()) return;
            AnimatorController::Transition t;
            t.to = controller.FindState(to);
            t.hasExitTime = true;
            // Exit time counts in clip lengths, not seconds: 1.0 of "sit" is 0.5 s, and 2.0 of
            // "run" is 2 × 0.6 = 1.2 s. The blend duration adds to neither figure as the tests
            // measure them.
            t.exitTime = exitTime;
            t.duration = 0.1f;
            controller.states[controller.FindState(from)].transitions.push_back(t);
        };
        back("sit", sitBack, 1.0f);
        back("run", runBack, 2.0f);
    }
};

struct Walkers : ::testing::Test {
    HeadlessRunner run{1.0f / 60.0f};

    // A figure walking a straight 20 m path whose waypoint 1 (at 5 m) calls `action`.
    template <class W>
    W* Figure(Machine& machine, const std::string& action = "", float speed = 2) {
        auto* path = GameObject::Create("Path")->AddComponent<WaypointsHolder>();
        for (float x : {0.0f, 5.0f, 20.0f}) path->CreateWaypoint(Vec3(x, 0, 0), "wp");
        path->waypoints[1]->callFunction = action;
        GameObject* o = GameObject::Create("Figure");
        mover = o->AddComponent<WaypointMover>();
        mover->waypointsHolder = path;
        mover->movementSpeed = speed;
        o->AddComponent<Animator>()->controller = &machine.controller;
        return o->AddComponent<W>();
    }
    std::string State(const Component* w) const {
        return w->gameObject().GetComponent<Animator>()->GetCurrentStateName(0);
    }
    // Steps until the follower has reached waypoint 1.
    void ToTheAction() {
        while (mover->previousWaypoint < 1) run.Step();
    }
    WaypointMover* mover = nullptr;
};

}  // namespace

TEST_F(Walkers, PedestrianWalksWhileMovingAndIdlesWhenStanding) {
    Machine m("idle1", "idle1", "");
    auto* w = Figure<CharacterWalk>(m);
    run.Step();
    EXPECT_EQ(w->anim, w->gameObject().GetComponent<Animator>());
    EXPECT_EQ(w->waypointMover, mover);
    EXPECT_EQ(State(w), "walk");
    mover->Pause();
    // Two frames give the follower's stop time to reach the walker and then the state machine.
    run.Step(2);
    EXPECT_EQ(State(w), "idle1");
    mover->Unpause();
    while (mover->currentWaypoint >= 0) run.Step();
    run.Step(2);
    EXPECT_EQ(State(w), "idle1") << "idles once the path is finished";
}

TEST_F(Walkers, PedestrianSitIsHeldUntilTheMachineIsBackInIdle1) {
    Machine m("idle1", "idle1", "");
    auto* w = Figure<CharacterWalk>(m, "Sit");
    ToTheAction();
    // The action is called in the arrival frame, so the clip is timed from here. The flag is
    // already set at this point, while the state itself is checked one frame later.
    const float sat = Time::time();
    EXPECT_TRUE(w->inSpecialAction);
    run.Step();
    EXPECT_EQ(State(w), "sit");
    int frames = 0;
    // The follower still reports movement here, which would normally mean "walk". The flag is what
    // keeps the walker from overriding the sit.
    while (State(w) == "sit") {
        EXPECT_TRUE(mover->inMove) << "the follower keeps moving meanwhile";
        EXPECT_TRUE(w->inSpecialAction);
        run.Step();
        ++frames;
        // Ends the test after 10 s if the machine never leaves "sit".
        ASSERT_LT(frames, 600);
    }
    // The 0.1 s blend is not part of the measured time, so the machine already reports "idle1"
    // when the blend begins.
    EXPECT_NEAR(Time::time() - sat, 0.5f, 2.0f / 60);
    EXPECT_EQ(State(w), "idle1");
    run.Step();
    EXPECT_FALSE(w->inSpecialAction) << "cleared in the first frame the machine is in idle1";
    run.Step();
    EXPECT_EQ(State(w), "walk") << "walking resumes";
}

TEST_F(Walkers, PassengerRunIsHeldUntilIdleButAPedestrianRunIsNot) {
    // The passenger's hold ends in "idle", the pedestrian's in "idle1", so the two need machines
    // with different resting states.
    Machine m("idle", "", "idle");
    auto* passenger = Figure<PenumpangMover>(m, "Run");
    ToTheAction();
    const float began = Time::time();
    run.Step();
    EXPECT_TRUE(passenger->inSpecialAction);
    EXPECT_EQ(State(passenger), "run");
    while (State(passenger) == "run") run.Step();
    EXPECT_NEAR(Time::time() - began, 1.2f, 2.0f / 60) << "two cycles of the run clip";
    EXPECT_EQ(State(passenger), "idle");
    run.Step(2);
    EXPECT_FALSE(passenger->inSpecialAction);
    EXPECT_EQ(State(passenger), "walk");

    // This "run" loops and has no way back, so the machine cannot leave it by itself. Seeing
    // "walk" afterwards proves that the walker replaced it.
    Machine p("idle1", "idle1", "");
    auto* pedestrian = Figure<CharacterWalk>(p, "Run");
    ToTheAction();
    // Unlike the passenger's, this run sets no flag, so nothing holds back the choice between walk
    // and idle in the next frame.
    EXPECT_FALSE(pedestrian->inSpecialAction);
    run.Step();
    EXPECT_EQ(State(pedestrian), "walk") << "the walk of the next frame overrides the run";
}

TEST_F(Walkers, CowEatsAndCyclistIdlesWhenStandingAndRidesWithTakeOne) {
    Machine cowMachine("walk", "", ""), bikeMachine("idle1", "", "");
    auto* cow = Figure<SapiWalk>(cowMachine);
    // The next `Figure` call replaces `mover`, so the cow's follower is saved first.
    WaypointMover* cowMover = mover;
    auto* bike = Figure<BicycleRun>(bikeMachine, "", 4);
    WaypointMover* bikeMover = mover;
    run.Step(2);
    EXPECT_EQ(State(cow), "walk");
    EXPECT_EQ(State(bike), "Take 001");
    cowMover->Pause();
    bikeMover->Pause();
    run.Step(2);
    EXPECT_EQ(State(cow), "eat");
    EXPECT_EQ(State(bike), "idle1");
    // Called directly between frames, while both followers are paused. The cow's next update sees
    // that it stands and goes back to "eat".
    cow->Run();
    bike->Run();
    run.Step();
    EXPECT_EQ(State(cow), "eat") << "a cow's run lasts one frame while it stands";
}

TEST_F(Walkers, HilangAtAWaypointHidesTheWalker) {
    Machine m("idle1", "", "");
    auto* cow = Figure<SapiWalk>(m, "Hilang");
    auto* person = Figure<CharacterWalk>(m, "Hilang");
    auto* passenger = Figure<PenumpangMover>(m, "Hilang");
    // In 5 s at 2 m/s a visible walker would get to about 10 m. The hidden ones stay near 4 m,
    // because waypoint 1 at 5 m counts as reached from 1 m away.
    run.Step(60 * 5);
    for (Component* w : std::initializer_list<Component*>{cow, person, passenger}) {
        EXPECT_FALSE(w->gameObject().activeSelf());
        EXPECT_NEAR(w->transform().position().x, 4, 0.1f) << "vanished on reaching the waypoint";
    }
    // The same 5 s take the cyclist past waypoint 1 too, so the action name has been called on it
    // and had no effect.
    auto* bike = Figure<BicycleRun>(m, "Hilang");
    run.Step(60 * 5);
    EXPECT_TRUE(bike->gameObject().activeSelf()) << "a cyclist has no Hilang";
}

TEST_F(Walkers, PlaySoundPlaysTheClipOnceOnTheSource) {
    Machine m("idle1", "", "");
    auto* w = Figure<CharacterWalk>(m, "PlaySound");
    auto* source = w->gameObject().AddComponent<AudioSource>();
    // With play on awake off, silence before the waypoint and sound after it can only come from
    // the action.
    source->playOnAwake = false;
    // 44100 samples at 44100 Hz last 1 s, so the sound is still playing when it is checked right
    // after arrival. The walker gets a raw pointer, so `clip` has to stay in scope.
    const auto clip = AudioClip::Create("beep", std::vector<float>(44100, 0.2f), 44100);
    w->sound = clip.get();
    run.Step();
    EXPECT_EQ(w->source, source);
    EXPECT_FALSE(source->isPlaying());
    ToTheAction();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, nullptr) << "a one-shot, not the source's own clip";
}

using Animals = Walkers;

TEST_F(Animals, PickInTheirFirstFrameAndAgainOnlyBelowZero) {
    Machine m("idle", "", "");
    // A quarter of a second is exact in binary, so the countdown below lands on 0 and −0.25
    // precisely and can be compared with equality.
    run.SetFrameTime(0.25f);
    GameObject* o = GameObject::Create("Cow");
    o->AddComponent<Animator>()->controller = &m.controller;
    auto* cow = o->AddComponent<CattleController>();
    // With a single name the random pick has one possible outcome.
    cow->animNames = {"eat"};
    run.Step();
    auto* anim = o->GetComponent<Animator>();
    EXPECT_EQ(anim->GetCurrentStateName(0), "eat") << "picked in the first frame";
    // The first pick and the first countdown fall in the same frame. A draw of 3 to 5 s therefore
    // already reads 2.75 to 4.75.
    EXPECT_GE(cow->timer, 3.0f - 0.25f);
    EXPECT_LE(cow->timer, 5.0f - 0.25f);

    cow->timer = 0.5f;  // 0.25, 0, then -0.25 …
    // Forces another state, so that a new pick shows up as the return to "eat".
    anim->Play("idle");
    run.Step(2);
    EXPECT_EQ(cow->timer, 0.0f);
    run.Step();
    EXPECT_EQ(cow->timer, -0.25f) << "no pick on reaching 0";
    EXPECT_EQ(anim->GetCurrentStateName(0), "idle");
    run.Step();
    EXPECT_EQ(anim->GetCurrentStateName(0), "eat") << "the pick comes once below 0";
    // A later pick replaces the timer without taking the frame time off in the same frame, so the
    // full range of 3 to 5 s applies.
    EXPECT_GE(cow->timer, 3.0f);
    EXPECT_LE(cow->timer, 5.0f);
}

TEST_F(Animals, FourFiguresShareTheBehaviourAndEnterAtRandomPhases) {
    Machine m("idle", "", "");
    std::vector<IdleFigureController*> figures;
    for (int i = 0; i < 12; ++i) {
        GameObject* o = GameObject::Create("Figure");
        o->AddComponent<Animator>()->controller = &m.controller;
        IdleFigureController* f = nullptr;
        switch (i % 4) {
            case 0:
                f = o->AddComponent<CattleController>();
                break;
            case 1:
                f = o->AddComponent<ChickenController>();
                break;
            case 2:
                f = o->AddComponent<GoatController>();
                break;
            default:
                f = o->AddComponent<PeopleController>();
                break;
        }
        // The names must be set before the first frame, since that is when the first pick is made.
        f->animNames = {"eat", "walk", "idle1"};
        figures.push_back(f);
    }
    run.Step();
    std::vector<float> phases;
    std::vector<std::string> picked;
    for (IdleFigureController* f : figures) {
        auto* anim = f->gameObject().GetComponent<Animator>();
        picked.push_back(anim->GetCurrentStateName(0));
        EXPECT_TRUE(anim->IsInTransition(0)) << "blends into the pick";
        phases.push_back(anim->GetNormalizedTime(0));
    }
    std::sort(phases.begin(), phases.end());
    EXPECT_GT(phases.back() - phases.front(), 0.3f) << "entered at random points of the cycle";
    std::sort(picked.begin(), picked.end());
    // `unique` only drops neighbouring duplicates, hence the sort before it. What is left is the
    // number of different states, and more than one shows that the figures do not all pick alike.
    EXPECT_GT(std::unique(picked.begin(), picked.end()) - picked.begin(), 1);
    // Every figure picks again 3 to 5 seconds later (the countdown jumps back up).
    std::vector<int> repicked(figures.size(), -1);
    // 360 frames reach beyond the latest allowed pick at 302. A late figure is thus recorded and
    // fails the upper bound, while one that never picks keeps −1 and fails the lower.
    for (int frame = 1; frame <= 6 * 60; ++frame) {
        // The timers fall from frame to frame except when a pick refills them, so a value above
        // the previous one marks a pick. Just the first for each figure is kept.
        std::vector<float> before;
        for (IdleFigureController* f : figures) before.push_back(f->timer);
        run.Step();
        for (size_t i = 0; i < figures.size(); ++i)
            if (repicked[i] < 0 && figures[i]->timer > before[i]) repicked[i] = frame;
    }
    // A 5 s draw loses one frame in the first update, reaches 0 after 299 more, drops below 0 at
    // frame 300 and picks at 301. The bounds leave a frame for rounding.
    for (const int frame : repicked) {
        EXPECT_GE(frame, 3 * 60);
        EXPECT_LE(frame, 5 * 60 + 2);
    }
}
