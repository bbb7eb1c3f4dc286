// Puts the stored sound and screen settings into effect: at start-up and whenever the settings
// screen changes one.
#pragma once

namespace options {

void ApplyVolumes();  // master, music and effects
// The volumes, and for a windowed run also full screen and vertical sync.
void ApplyStoredSettings(bool window);

}  // namespace options
