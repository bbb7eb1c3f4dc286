// Buttons bound in a scene file (assets/test/ui/buttons.json; 1280×720, so canvas units are
// pixels): clicks with arguments, momentary press and release, cancelled clicks, interaction
// switches and the pointer-over query.
#include "platform/draw2d.h"
#include "platform/render.h"
#include "ui_test_util.h"

using namespace jl;
using namespace uitest;
using Calls = std::vector<std::string>;

namespace {

// Drives buttons from a scene file with simulated touches and mouse events, and compares the
// operations they call. Events are queued and take effect when a frame runs, so the tests push
// input, step, and then read the probe on "GM". The probe records each call as text with the
// argument's type and value, and Take hands the list over and empties it. The coordinates match
// the layout in the scene file, so moving a control there means changing them here.
class Buttons : public ::testing::Test {
protected:
    void SetUp() override {
        LoadFile(run.world(), "test/ui/buttons.json");
        probe = Named(run.world(), "GM")->GetComponent<UiProbe>();
        // One frame runs before any input. The picture test relies on it, since it reads the draw
        // queue without stepping itself.
        run.Step(1);
    }
    // Press and lift at one spot over two frames.
    void Tap(Vec2 at, int finger = 0) {
        Down(finger, at);
        // The frame between press and lift lets the button be seen as held before it is released.
        run.Step(1);
        Up(finger, at);
        run.Step(1);
    }
    HeadlessRunner run{1 / 60.f};
    UiProbe* probe = nullptr;
};

TEST_F(Buttons, ClickCallsTheBoundOperationWithItsArgument) {
    struct Case {
        Vec2 at;
        Calls expected;
    };
    const Case cases[] = {
        {{150, 150}, {"int 1"}},        // Lampu; over its label, which passes the press on
        {{450, 150}, {"float 2.5"}},    // Klakson
        {{750, 150}, {"string Menu"}},  // Scene
        {{1050, 150}, {"none"}},        // Plain: no argument
        {{640, 300}, {}},               // no button
    };
    for (const Case& c : cases) {
        Tap(c.at);
        // Taking the calls also empties the probe, so each case is compared with its own calls
        // only.
        EXPECT_EQ(probe->Take(), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(Buttons, PicturesLoadByPathAndDrawWithTheButtonColour) {
    const Texture* sprite = Named(run.world(), "Lampu")->GetComponent<Image>()->sprite;
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 64);
    // The fourth component is alpha, so this checks that the file's transparency survives loading.
    EXPECT_EQ(sprite->GetPixel(32, 32).w, 1) << "opaque inside";
    EXPECT_EQ(sprite->GetPixel(0, 0).w, 0) << "rounded corner";
    ASSERT_FALSE(Draw2D::queued().empty());
    EXPECT_EQ(Draw2D::queued()[0].quad.texture, sprite);
}

TEST_F(Buttons, ClickFiresOnReleaseOnlyOnce) {
    Down(0, {150, 150});
    // Several frames pass before and after the lift, so a click repeated in each frame would show
    // up as extra calls.
    run.Step(3);
    EXPECT_TRUE(probe->calls.empty());
    Up(0, {150, 150});
    run.Step(3);
    EXPECT_EQ(probe->Take(), Calls{"int 1"});
}

TEST_F(Buttons, MomentaryControlCallsPressAndRelease) {
    Down(0, {150, 450});
    run.Step(1);
    // Unlike a click, a momentary control calls its operation on the press itself, with a second
    // one bound to the release.
    EXPECT_EQ(probe->Take(), Calls{"string rem"});
    run.Step(10);  // held: nothing more
    EXPECT_TRUE(probe->calls.empty());
    Up(0, {150, 450});
    run.Step(1);
    EXPECT_EQ(probe->Take(), Calls{"string rem mati"});
}

TEST_F(Buttons, ReleaseReachesTheControlWhereverTheFingerIsLifted) {
    Down(0, {450, 450});  // Gas
    run.Step(1);
    // The finger leaves the control before lifting. A click would be lost this way, but a
    // momentary control must still get its release, or the pedal would stay down.
    MoveTo(0, {900, 650});
    run.Step(1);
    Up(0, {900, 650});
    run.Step(1);
    EXPECT_EQ(probe->Take(), (Calls{"float 1", "float 0"}));
}

TEST_F(Buttons, ClickIsCancelledWhenThePointerLeavesAndComesBackOtherwise) {
    Down(0, {150, 150});
    run.Step(1);
    MoveTo(0, {640, 300});
    run.Step(1);
    Up(0, {640, 300});
    run.Step(1);
    EXPECT_TRUE(probe->Take().empty()) << "lifted off the button";

    Down(0, {150, 150});
    run.Step(1);
    // The press belongs to the button where it began. The one under the lift was never pressed, so
    // neither of them is clicked.
    MoveTo(0, {450, 150});  // onto another button
    run.Step(1);
    Up(0, {450, 150});
    run.Step(1);
    EXPECT_TRUE(probe->Take().empty()) << "lifted over a different button";

    Down(0, {150, 150});
    run.Step(1);
    MoveTo(0, {640, 300});
    run.Step(1);
    MoveTo(0, {160, 160});
    run.Step(1);
    Up(0, {160, 160});
    run.Step(1);
    EXPECT_EQ(probe->Take(), Calls{"int 1"}) << "came back before lifting";
}

TEST_F(Buttons, CanceledTouchNeverClicks) {
    Down(0, {150, 150});
    run.Step(1);
    // The cancel arrives on the button itself, so only the event type sets this apart from a
    // normal click.
    uitest::Touch(InputEvent::Type::TouchCancel, 0, {150, 150});
    run.Step(1);
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(Buttons, PressedLooksPressedOnlyWhileTheFingerIsOnIt) {
    auto* button = Named(run.world(), "Lampu")->GetComponent<Button>();
    auto* image = Named(run.world(), "Lampu")->GetComponent<Image>();
    Down(0, {150, 150});
    run.Step(1);
    EXPECT_TRUE(button->isPressed());
    // The button shows its state through the image's tint and leaves color alone, so the authored
    // colour needs no restoring.
    EXPECT_EQ(image->tint, button->pressedColor);
    MoveTo(0, {640, 300});
    run.Step(1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tint, button->normalColor);
    EXPECT_EQ(image->color, Color(0x40 / 255.f, 0x80 / 255.f, 0xc0 / 255.f, 1))
        << "the authored colour is kept";
}

TEST_F(Buttons, NonInteractableButtonsTakeThePressButCallNothing) {
    // The button is locked by its group, not by its own switch, and still has to show its disabled
    // colour.
    Tap({1050, 450});  // inside a CanvasGroup with interactable false
    EXPECT_TRUE(probe->Take().empty());
    EXPECT_EQ(Named(run.world(), "LockedButton")->GetComponent<Image>()->tint,
              Named(run.world(), "LockedButton")->GetComponent<Button>()->disabledColor);

    // The same rule through the button's own switch, on one that clicks in the other tests.
    Named(run.world(), "Lampu")->GetComponent<Button>()->interactable = false;
    Tap({150, 150});
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(Buttons, InactiveObjectsAndDisabledButtonsReceiveNothing) {
    Tap({150, 650});  // "Hidden" is inactive
    EXPECT_TRUE(probe->Take().empty());
    Named(run.world(), "Hidden")->SetActive(true);
    // The newly shown button gets a frame before it is tapped.
    run.Step(1);
    Tap({150, 650});
    EXPECT_EQ(probe->Take(), Calls{"string hidden"});

    // Here only the component is disabled and the object stays active, which must stop the click
    // as well.
    Named(run.world(), "Plain")->GetComponent<Button>()->SetEnabled(false);
    Tap({1050, 150});
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(Buttons, AControlHiddenWhileHeldIsReleased) {
    Down(0, {450, 450});  // Gas
    run.Step(1);
    EXPECT_EQ(probe->Take(), Calls{"float 1"});
    Named(run.world(), "Gas")->SetActive(false);  // e.g. the finish panel hides the controls
    // No frame runs in between: the release is called from within SetActive, so a hidden control
    // can't stay held.
    EXPECT_EQ(probe->Take(), Calls{"float 0"});
    Up(0, {450, 450});
    run.Step(1);
    EXPECT_TRUE(probe->Take().empty()) << "released once";
}

TEST_F(Buttons, TwoFingersHoldTwoControlsIndependently) {
    Down(0, {150, 450});  // Rem
    Down(1, {450, 450});  // Gas
    run.Step(1);
    // The calls come in the order in which the fingers went down, though both presses fall in one
    // frame.
    EXPECT_EQ(probe->Take(), (Calls{"string rem", "float 1"}));
    Up(1, {450, 450});
    run.Step(1);
    // Lifting finger 1 releases only the control it holds; Rem stays pressed until finger 0 lifts.
    EXPECT_EQ(probe->Take(), Calls{"float 0"});
    Up(0, {150, 450});
    run.Step(1);
    EXPECT_EQ(probe->Take(), Calls{"string rem mati"});
}

TEST_F(Buttons, TheMouseClicksAsTouchZero) {
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseDown, {150, 150}, 0));
    run.Step(1);
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseUp, {150, 150}, 0));
    run.Step(1);
    EXPECT_EQ(probe->Take(), Calls{"int 1"});
    // The right button is no touch.
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseDown, {150, 150}, 1));
    run.Step(1);
    InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseUp, {150, 150}, 1));
    run.Step(1);
    EXPECT_TRUE(probe->Take().empty());
}

TEST_F(Buttons, PointerOverInterface) {
    EventSystem* es = EventSystem::current();
    ASSERT_NE(es, nullptr);
    struct Case {
        Vec2 at;
        bool over;
        const char* what;
    };
    const Case cases[] = {
        {{150, 150}, true, "a button"},
        {{150, 190}, true, "the label on a button"},
        {{640, 300}, false, "between buttons"},
        {{750, 450}, false, "a button in a group that lets pointers through"},
        {{1050, 450}, true, "a non-interactable button still blocks"},
        {{150, 650}, false, "an inactive button"},
    };
    for (const Case& c : cases) {
        Down(2, c.at);
        run.Step(1);
        // The query takes a touch id. Finger 2 shows that the id is looked up, not assumed to be
        // the first touch.
        EXPECT_EQ(es->IsPointerOverGameObject(2), c.over) << "touch over " << c.what;
        EXPECT_FALSE(es->IsPointerOverGameObject(3)) << "no such touch";
        Up(2, c.at);
        // An ended touch is still listed during the frame it ends, so it takes a second frame
        // before the query forgets it.
        run.Step(2);  // the frame it ends, it is still there
        EXPECT_FALSE(es->IsPointerOverGameObject(2)) << "lifted";

        InputEvents::Push(InputEvent::Mouse(InputEvent::Type::MouseMove, c.at));
        run.Step(1);
        // Without an argument the query is about the mouse, which only has to hover; no button is
        // pressed.
        EXPECT_EQ(es->IsPointerOverGameObject(), c.over) << "mouse over " << c.what;
    }
    InputEvent leave;
    leave.type = InputEvent::Type::MouseLeave;
    InputEvents::Push(leave);
    run.Step(1);
    EXPECT_FALSE(es->IsPointerOverGameObject()) << "mouse outside the window";
}

TEST_F(Buttons, WithoutAnEventSystemNothingReportsBlocked) {
    Named(run.world(), "EventSystem")->SetActive(false);
    // An inactive event system is no longer the current one, so callers have to check for null
    // before asking about the pointer.
    EXPECT_EQ(EventSystem::current(), nullptr);
    Tap({150, 150});
    EXPECT_EQ(probe->Take(), Calls{"int 1"}) << "buttons still work";
}

}  // namespace
