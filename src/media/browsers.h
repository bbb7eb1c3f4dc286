// Set-ups of the file-browser dialog for music and for video files: filters, the default filter,
// the excluded extensions and the phone's own folder as a quick link (left out on a device
// without it; the desktop's Music, Videos, Pictures and Home folders are always offered).
#pragma once

#include "platform/scene.h"

class BrowserMP3 : public jl::Component {
    JL_COMPONENT(BrowserMP3, jl::Component)

protected:
    void Awake() override;
};

// Nothing in the game plays the chosen video; the set-up is kept for a scene that wants it.
class BrowserVideo : public jl::Component {
    JL_COMPONENT(BrowserVideo, jl::Component)

protected:
    void Start() override;
};
