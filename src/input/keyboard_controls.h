// Desktop keys and the first game controller for the driving scene's HUD: each action does what
// its on-screen control does, so keyboard, controller and touch can be mixed. Which key or button
// does what is the player's choice (input/bindings.h, the settings screen); by default:
//
//   W / Up      accelerate (backwards while the gear button is in reverse)
//   S / Down    brake; held at a standstill it drives backwards, with the gear button in reverse
//               (shown R) until it is let go
//   A D / Left Right   steer          Space  handbrake
//   L headlights   F high beam (held)   Q / E left / right indicator   H hazard lights
//   X strobe   V wipers   1 2 3 4 doors (left, right, top, bottom)   P parking brake
//   G forward/reverse gear   Tab hide controls   T teleport (1,000)   Y teleport for a video
// The controller's left stick steers (with the steering's dead zone and sensitivity), its right
// trigger accelerates and its left trigger brakes. Escape (Pause) belongs to the pause menu.
// While a dialog over the game has the keyboard (a file browser, the pause menu) the keys are the
// dialog's: what they held is let go, and nothing here reacts until it closes.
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
    void Analogue();
    void Controls();
    void LetGo();
    void SelectReverse(bool reverse);
    bool m_keyboardTaken = false;
    bool m_braking = false;
    bool m_reversing = false;
    bool m_selectedReverse = false;  // S put the gear button in reverse: letting go puts it back
    float m_stick = 0, m_gas = 0, m_brake = 0;  // the controller's, as last written
};
