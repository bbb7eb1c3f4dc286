// SDL events become the engine's input events: key names, the flip to bottom-left pixels, finger
// numbering, ignored duplicates, and a (virtual) game controller through SDL's controller API.
#include "sdl/input_sdl.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/input.h"
#include "sdl/events.h"

using namespace jl;

namespace {

// Starts from a zeroed event, so whatever a test doesn't set (window, scancode, modifiers) reads
// as 0 instead of stack garbage.
SDL_Event KeyEvent(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

// x and y are SDL's fractions of the window, 0 to 1 counted from the top left, not pixels. The
// touch device is the same for each finger, so only the finger id tells them apart.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Keypad digits get brackets to keep them apart from the top row ("[1]" against "1"), while "["
// alone is the bracket key. Android's back key shares the name "escape", so game code needs one
// check for both.
TEST(SdlInput, KeyNames) {
    const std::pair<SDL_Keycode, const char*> cases[] = {
        {SDLK_a, "a"},
        {SDLK_c, "c"},
        {SDLK_7, "7"},
        {SDLK_LEFT, "left"},
        {SDLK_SPACE, "space"},
        {SDLK_F11, "f11"},
        {SDLK_LSHIFT, "left shift"},
        {SDLK_RCTRL, "right ctrl"},
        {SDLK_RETURN, "return"},
        {SDLK_ESCAPE, "escape"},
        {SDLK_KP_1, "[1]"},
        {SDLK_KP_0, "[0]"},
        {SDLK_KP_ENTER, "enter"},
        {SDLK_LEFTBRACKET, "["},
        {SDLK_AC_BACK, "escape"},
        {SDLK_PAGEUP, "page up"},
    };
    for (auto [key, name] : cases) EXPECT_EQ(SdlKeyName(key), name) << key;
}

TEST(SdlInput, KeysReachTheGameAndRepeatsDoNot) {
    HeadlessRunner run(1 / 60.f);
    DispatchSdlEvent(KeyEvent(SDLK_c, true));
    // The single entry in applied() below shows that the repeat is dropped, not merely applied
    // without effect.
    DispatchSdlEvent(KeyEvent(SDLK_c, true, /*repeat=*/true));
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyDown("c"));
    EXPECT_EQ(InputEvents::applied().size(), 1u);
    DispatchSdlEvent(KeyEvent(SDLK_c, false));
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("c"));
}

TEST(SdlInput, MouseRowsAreFlippedToCountFromTheBottom) {
    HeadlessRunner run(1 / 60.f);  // no window: the screen size of the options, 1280×720
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 10;
    down.button.y = 0;  // top row
    DispatchSdlEvent(down);
    SDL_Event fake = down;  // what SDL makes up from a finger: dropped
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.button = SDL_BUTTON_LEFT;
    DispatchSdlEvent(fake);
    run.Step(1);
    // SDL numbers the right button 3 and the engine numbers it 1, so this also checks the
    // renumbering.
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Mouse positions are whole pixel rows, so the flip is height - 1 - y: 720 - 1 - 0 = 719.
    EXPECT_EQ(Input::mousePosition(), Vec2(10, 719));
    EXPECT_EQ(Input::touchCount(), 0) << "only the left button is touch 0";
}

TEST(SdlInput, FingersGetSmallNumbersAndPixelPositions) {
    HeadlessRunner run(1 / 60.f);
    // Fractions scale by the full size, with no minus one: x is 0.25 * 1280 = 320 and y is (1 -
    // 0.25) * 720 = 540. The second finger at y = 1.0 lands on row 0.
    DispatchSdlEvent(Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f));
    DispatchSdlEvent(Finger(SDL_FINGERDOWN, 1002, 0.75f, 1.0f));
    run.Step(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(320, 540));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(960, 0));

    // Number 0 becomes free here, but the ended touch is still listed during the next step, so the
    // new finger goes down one step later.
    DispatchSdlEvent(Finger(SDL_FINGERUP, 1001, 0.25f, 0.25f));
    DispatchSdlEvent(Finger(SDL_FINGERMOTION, 999, 0.5f, 0.5f));  // never went down: ignored
    run.Step(1);
    DispatchSdlEvent(Finger(SDL_FINGERDOWN, 1003, 0.5f, 0.5f));
    run.Step(1);
    // The two touches are 1002, still down, and the new 1003. The list runs by age, not by finger
    // number, which is why number 0 sits at index 1.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0) << "the lowest free number";
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
}

TEST(SdlInput, FocusLossReleasesHeldKeys) {
    HeadlessRunner run(1 / 60.f);
    DispatchSdlEvent(KeyEvent(SDLK_w, true));
    run.Step(1);
    // The event names no key, so the release has to come from what the input side remembers as
    // held.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    DispatchSdlEvent(lost);
    run.Step(1);
    EXPECT_TRUE(Input::GetKeyUp("w"));
}

// Empties SDL's queue into the engine's. Game state changes only at the next Step, so each Pump
// below is followed by one.
void Pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) DispatchSdlEvent(e);
}

TEST(SdlInput, GameControllerButtonsAndAxesByTheirNumbers) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no controller support: " << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index < 0 || !SDL_IsGameController(index)) {
        // Detached on this path too, or the pad would stay attached for later tests in the
        // process.
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        GTEST_SKIP() << "no virtual controller";
    }
    {
        // The inner scope ends the engine before the pad is detached and the subsystem shut down.
        HeadlessRunner run(1 / 60.f);
        // Attaching the pad queued a device event, and dispatching it opens the controller.
        // SDL_JoystickFromInstanceID finds only opened joysticks, so without this pump joy would
        // be null.
        Pump();
        run.Step(1);
        ASSERT_EQ(Input::GetJoystickNames().size(), 1u);
        SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(joy, nullptr);
        SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
        // 32767 is the top of SDL's signed 16-bit axis range, so the engine must read exactly 1.
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
        Pump();
        run.Step(1);
        // SDL's own number for Start is 6, the engine's is 7. A button passed through unchanged
        // would fail here.
        EXPECT_TRUE(Input::GetKeyDown("joystick 1 button 7")) << "Start";
        EXPECT_TRUE(Input::GetJoystickButton(1, ControllerButton::Start));
        EXPECT_EQ(Input::GetJoystickAxis(1, ControllerAxis::LeftX), 1);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
        int buttonEvents = 0;
        for (const InputEvent& e : InputEvents::applied())
            buttonEvents += e.type == InputEvent::Type::JoystickButtonDown;
        EXPECT_EQ(buttonEvents, 1) << "the raw joystick copy of the press is dropped";
        SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 0);
        Pump();
        run.Step(1);
        EXPECT_TRUE(Input::GetKeyUp("joystick 1 button 7"));
    }
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
