/*
 * Reads the stored settings and passes them to the audio listener and the screen; the screen part
 * is skipped unless the caller asks for it.
 */
#include "options/apply.h"

#include "platform/audio.h"
#include "platform/render.h"
#include "settings/settings.h"

namespace options {

void ApplyVolumes() {
    jl::AudioListener::SetVolume(settings::MasterVolume());
    jl::AudioListener::SetGroupVolume(jl::AudioGroup::Music, settings::MusicVolume());
    jl::AudioListener::SetGroupVolume(jl::AudioGroup::Effects, settings::EffectsVolume());
}

void ApplyStoredSettings(bool window) {
    ApplyVolumes();
    if (!window) return;
    // Only switches full screen on; a stored "off" leaves the window as it is.
    if (settings::FullScreen()) jl::Screen::SetFullScreen(true);
    jl::Screen::SetVsync(settings::Vsync());
}

}  // namespace options
