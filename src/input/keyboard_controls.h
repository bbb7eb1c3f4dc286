// Desktop keys for the driving scene's HUD: each key does what its on-screen control does, so
// keyboard and touch can be mixed. Drive keys write the same GameInput amounts as the pedals.
//
//   W / Up      accelerate (backwards while the gear button is in reverse)
//   S / Down    brake; held at a standstill it drives backwards
//   A D / Left Right   steer          Space  handbrake
//   L headlights   F high beam (held)   Q / E left / right indicator   H hazard lights
//   X strobe   V wipers   1 2 3 4 doors (left, right, top, bottom)   P parking brake
//   G forward/reverse gear   Tab hide controls   T teleport (1,000)   Y teleport for a video
//   Escape back to the menu
// While a dialog over the game has the keyboard (a file browser) the keys are the dialog's: what
// they held is let go, and nothing here reacts until it closes.
#pragma once

#include "platform/scene.h"

class DriveHandle;
class Transmisi;

class KeyboardControls : public jl::Component {
    JL_COMPONENT(KeyboardControls, jl::Component)
    DriveHandle* gameManager = nullptr;
    Transmisi* transmisi = nullptr;
    float reverseBelowSpeed = 0.5f;  // m/s: S drives backwards below this forward speed

protected:
    void Update() override;

private:
    void Drive();
    void Controls();
    void LetGo();
    bool m_keyboardTaken = false;
    bool m_braking = false;
    bool m_reversing = false;
};
