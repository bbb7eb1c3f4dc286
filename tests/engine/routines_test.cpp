// Timed routines and delayed calls: which frame resumes them, and when they end.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/world.h"
#include "platform/log.h"
#include "platform/reflect.h"
#include "platform/time.h"

using namespace jl;

namespace {

// Test component whose routines write into marks as they pass each step, so a test can compare the
// whole course of a routine with one list.
class Waiter : public Component {
    JL_COMPONENT(Waiter, Component)
    std::vector<int> marks;  // frame numbers at each step
    int calls = 0;
    bool flag = false;

    Routine WaitSeconds(float s) {
        marks.push_back(Time::frameCount());
        co_await Seconds(s);
        marks.push_back(Time::frameCount());
    }
    // Marks three frames and then the negated number of the frame it ends in, so the end cannot be
    // taken for another pass.
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            marks.push_back(Time::frameCount());
            co_await NextFrame();
        }
        marks.push_back(-Time::frameCount());
    }
    // Marks 10 and 11 here and 1 and 2 in Outer show the nesting: a correct run reads 1, 10, 11,
    // 2.
    Routine Inner() {
        marks.push_back(10);
        co_await Seconds(0.1f);
        marks.push_back(11);
    }
    Routine Outer() {
        marks.push_back(1);
        co_await Inner();
        marks.push_back(2);
    }
    Routine UntilFlag() {
        co_await Until([this] { return flag; });
        marks.push_back(Time::frameCount());
    }
    // Has the same body as Frames but is registered for starting by text, so tests can tell
    // stopping by name from stopping a routine started directly.
    Routine Named() { return Frames(); }
    void Count() { ++calls; }
};
// Count is registered as a method for Invoke and Named as a routine for StartCoroutine. Other
// members cannot be found by text.
void Waiter::Reflect(TypeBuilder<Waiter>& b) {
    b.Method("Count", &Waiter::Count).Routine("Named", &Waiter::Named);
}
JL_REGISTER(Waiter)

Waiter* Make() { return GameObject::Create("w")->AddComponent<Waiter>(); }

}  // namespace

TEST(Routines, SecondsWaitResumesInTheFrameWhoseGameTimeReachesIt) {
    struct Case {
        float fps, wait;
        int startFrame, resumeFrame;
    };
    // Expected frame = start + wait x fps, rounded up: 0.2 s at 25 fps is 5 frames, so 1 becomes
    // 6, while 0.21 s is 5.25 frames and resumes in 7. A zero wait still takes one frame.
    for (const Case c : {Case{25, 0.2f, 1, 6}, Case{60, 0.5f, 1, 31}, Case{10, 0.0f, 1, 2},
                         Case{25, 0.21f, 1, 7}}) {
        HeadlessRunner run(1.0f / c.fps);
        Waiter* w = Make();
        run.Step(c.startFrame);
        w->StartCoroutine(w->WaitSeconds(c.wait));
        // Ten seconds of frames, well past the longest wait, so a late resume shows as a wrong
        // number and not as a missing mark.
        run.Step(10 * c.fps);
        ASSERT_EQ(w->marks.size(), 2u);
        EXPECT_EQ(w->marks[0], c.startFrame);
        EXPECT_EQ(w->marks[1], c.resumeFrame) << c.wait << " s at " << c.fps << " fps";
    }
}

TEST(Routines, NextFrameResumesOncePerFrame) {
    HeadlessRunner run;
    Waiter* w = Make();
    run.Step(1);
    w->StartCoroutine(w->Frames());
    run.Step(5);
    // The first mark is made inside StartCoroutine, after frame 1. The resumes follow in frames 2,
    // 3 and 4, and the fifth step adds nothing.
    EXPECT_EQ(w->marks, (std::vector<int>{1, 2, 3, -4}));
}

TEST(Routines, AwaitingARoutineRunsItNested) {
    HeadlessRunner run(0.05f);
    Waiter* w = Make();
    w->StartCoroutine(w->Outer());
    // Both routines run up to their first real wait before StartCoroutine returns.
    EXPECT_EQ(w->marks, (std::vector<int>{1, 10}));
    // The 0.1 s wait takes two frames of 0.05 s; the third is spare.
    run.Step(3);
    EXPECT_EQ(w->marks, (std::vector<int>{1, 10, 11, 2}));
    EXPECT_EQ(w->RunningCoroutines(), 0);
}

TEST(Routines, UntilChecksEveryFrame) {
    HeadlessRunner run;
    Waiter* w = Make();
    w->StartCoroutine(w->UntilFlag());
    run.Step(3);
    EXPECT_TRUE(w->marks.empty());
    w->flag = true;
    run.Step(1);
    // The flag is set after frame 3, so the check in frame 4 is the first to see it.
    EXPECT_EQ(w->marks, (std::vector<int>{4}));
}

TEST(Routines, StopByNameAllAndByDeactivation) {
    HeadlessRunner run;
    Waiter* w = Make();
    EXPECT_TRUE(w->StartCoroutine("Named"));
    // Runs the same body under another name, so stopping "Named" must leave this one running.
    w->StartCoroutine(w->Frames(), "other");
    EXPECT_EQ(w->RunningCoroutines(), 2);
    w->StopCoroutine("Named");
    EXPECT_EQ(w->RunningCoroutines(), 1);
    // Deactivating the object ends its routines at once, without a frame in between.
    w->gameObject().SetActive(false);
    EXPECT_EQ(w->RunningCoroutines(), 0);
    w->gameObject().SetActive(true);
    w->StartCoroutine(w->Frames());
    w->StopAllCoroutines();
    run.Step(3);
    EXPECT_EQ(w->RunningCoroutines(), 0);
    LogCapture cap;
    EXPECT_FALSE(w->StartCoroutine("NoSuch"));
    EXPECT_TRUE(cap.Contains("NoSuch"));
}

TEST(Routines, DisabledComponentKeepsItsRoutinesButDestroyedOneEndsThem) {
    HeadlessRunner run;
    Waiter* w = Make();
    w->StartCoroutine(w->Frames());
    w->SetEnabled(false);
    run.Step(1);
    // One mark from the start and one from frame 1: disabling the component, unlike deactivating
    // its object, did not stop the routine.
    EXPECT_EQ(w->marks.size(), 2u);
    Destroy(&w->gameObject());
    run.Step(3);  // must not resume into a freed component
}

TEST(Invokes, OnceRepeatingCancelAndPending) {
    HeadlessRunner run(0.1f);
    Waiter* w = Make();
    w->Invoke("Count", 0.25f);
    EXPECT_TRUE(w->IsInvoking("Count"));
    // Due at 0.25 s: two frames reach 0.2 s, the third reaches 0.3 s and makes the call.
    run.Step(2);
    EXPECT_EQ(w->calls, 0);
    run.Step(1);
    EXPECT_EQ(w->calls, 1);
    EXPECT_FALSE(w->IsInvoking());
    w->InvokeRepeating("Count", 0.1f, 0.2f);
    // The three calls come on top of the single one before, which makes 4.
    run.Step(5);  // at +0.1, +0.3, +0.5
    EXPECT_EQ(w->calls, 4);
    w->CancelInvoke("Count");
    run.Step(5);
    EXPECT_EQ(w->calls, 4);
    LogCapture cap;
    // A missing method is reported in the log, with class and method name, instead of failing the
    // caller.
    w->Invoke("Missing", 0);
    run.Step(1);
    EXPECT_TRUE(cap.Contains("Trying to Invoke method: Waiter.Missing couldn't be called."));
}
