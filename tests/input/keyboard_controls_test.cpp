// The driving keys give way to a dialog that takes the keyboard (the file browser): what they
// held is let go when it opens, keys do nothing while it shows, and work again after.
#include "input/keyboard_controls.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "input/game_input.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/scene_text.h"

using namespace jl;

TEST(KeyboardControls, GiveWayToADialogThatTakesTheKeyboard) {
    HeadlessRunner run(1.0f / 60);
    GameInput::accelAmount = GameInput::steerAmount = 0;
    test::BuildObjects(R"({ "name": "Keys", "components": [ { "type": "KeyboardControls" } ] })");
    auto key = [&](const char* name, bool down) {
        InputEvents::Push(InputEvent::Key(name, down));
        run.Step(1);
    };
    key("up", true);
    key("left", true);
    EXPECT_EQ(GameInput::accelAmount, 1.0f);
    EXPECT_EQ(GameInput::steerAmount, -1.0f);

    UI::TakeKeyboard();
    run.Step(1);
    EXPECT_EQ(GameInput::accelAmount, 0.0f) << "a held key is let go";
    EXPECT_EQ(GameInput::steerAmount, 0.0f);
    key("right", true);
    key("right", false);
    EXPECT_EQ(GameInput::steerAmount, 0.0f) << "the dialog's keys are not the car's";

    UI::ReleaseKeyboard();
    key("up", false);
    key("up", true);
    EXPECT_EQ(GameInput::accelAmount, 1.0f) << "keys drive again once it has closed";
    key("up", false);
    key("left", false);
}
