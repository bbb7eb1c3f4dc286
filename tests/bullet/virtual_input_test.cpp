// The virtual input layer over the keyboard and controller axes.
#include "platform/virtual_input.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/input.h"
#include "platform/log.h"

using namespace jl;

// RegisterVirtualAxis receives a bare pointer and tilt keeps the object, so one axis can be
// registered three times here. It leaves the name free in three ways: by its own Remove, by
// UnRegisterVirtualAxis with the name, and by being destroyed.
TEST(VirtualInput, AxesAreCreatedRegisteredSetReadAndRemoved) {
    HeadlessRunner run;
    auto tilt = std::make_unique<VirtualAxis>("Horizontal");
    EXPECT_FALSE(CrossInput::AxisExists("Horizontal"));
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(tilt.get()));
    EXPECT_TRUE(CrossInput::AxisExists("Horizontal"));
    EXPECT_EQ(CrossInput::VirtualAxisReference("Horizontal"), tilt.get());
    tilt->Update(0.5f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), 0.5f);
    // Writing by name lands in the registered object itself, so tilt reads back -0.25 just as the
    // by-name calls do.
    CrossInput::SetAxis("Horizontal", -0.25f);
    EXPECT_FLOAT_EQ(tilt->GetValue(), -0.25f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Horizontal"), -0.25f);
    // A NaN must be dropped, leaving the last good value of -0.25 in force.
    tilt->Update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), -0.25f);

    tilt->Remove();
    EXPECT_FALSE(CrossInput::AxisExists("Horizontal"));
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), 0);  // no keys held
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(tilt.get()));
    CrossInput::UnRegisterVirtualAxis("Horizontal");
    EXPECT_FALSE(CrossInput::AxisExists("Horizontal"));
    // An axis that goes away takes its registration with it.
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(tilt.get()));
    tilt.reset();
    EXPECT_FALSE(CrossInput::AxisExists("Horizontal"));
}

TEST(VirtualInput, ASecondAxisUnderATakenNameIsRefusedAndTheFirstStays) {
    HeadlessRunner run;
    LogCapture log;
    VirtualAxis first("Horizontal");
    VirtualAxis second("Horizontal");
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(&first));
    EXPECT_FALSE(CrossInput::RegisterVirtualAxis(&second));
    // Exactly one line also proves that registering the first axis logged nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "There is already a virtual axis named Horizontal");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    // Opposite signs tell which object the name is bound to: 0.7 is the first, -0.7 would be the
    // second.
    first.Update(0.7f);
    second.Update(-0.7f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("Horizontal"), 0.7f);
    second.Remove();  // the refused axis removes nothing
    EXPECT_EQ(CrossInput::VirtualAxisReference("Horizontal"), &first);
    first.Remove();
}

TEST(VirtualInput, NamesWithoutAVirtualAxisReadTheKeyboard) {
    HeadlessRunner run;
    InputEvents::Push(InputEvent::Key("d", true));
    InputEvents::Push(InputEvent::Key("w", true));
    InputEvents::Push(InputEvent::Key("space", true));
    // The pushed keys count once a frame has run, so the step must come before the reads.
    run.Step();
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Horizontal"), 1);
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Vertical"), 1);
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Jump"), 1);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis("NoSuchAxis"), 0);

    // A registered axis that is never written does not hide the keys; a written one wins while
    // it is further from zero; one not matched to the input manager hides them.
    VirtualAxis tilt("Horizontal");
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(&tilt));
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Horizontal"), 1);
    InputEvents::Push(InputEvent::Key("d", false));
    run.Step();
    // With D released the keys give 0, so -0.4 is further from zero and wins with its sign kept.
    tilt.Update(-0.4f);
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Horizontal"), -0.4f);
    tilt.Remove();
    VirtualAxis only("Vertical", false);
    ASSERT_TRUE(CrossInput::RegisterVirtualAxis(&only));
    // W is still held from the start of the test. The 0 therefore shows the key being hidden, and
    // the 1 after Remove shows it coming back.
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Vertical"), 0);
    only.Remove();
    EXPECT_FLOAT_EQ(CrossInput::GetAxisRaw("Vertical"), 1);
}
