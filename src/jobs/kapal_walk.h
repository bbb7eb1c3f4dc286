// On a ferry: Hilang, invoked by name from the last waypoint of the ferry's path, lets the
// player's vehicle go at the far shore. A ferry that is switched off or destroyed while the
// vehicle rides lets it go as well, so the vehicle is never switched off or destroyed with it.
#pragma once

#include "platform/reflect.h"
#include "platform/scene.h"

class KapalWalk : public jl::Component {
    JL_COMPONENT(KapalWalk, jl::Component)
    void Hilang();

protected:
    void Start() override;
    void OnDisable() override;

private:
    bool Carries() const;
    void Release();

    jl::Weak<jl::GameObject> player;      // the object tagged "Player"
    jl::Weak<jl::GameObject> controller;  // the scene's "GameController": gone when the scene ends
};
