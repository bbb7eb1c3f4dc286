// On a train: closes a railway crossing's barriers, rings its bell and switches on its blocking
// object when the train enters the crossing's closing volume ("KAclose"), and opens it again at
// the opening volume ("KAopen") beyond the road. Maju tells which volume comes first: leaving a
// closing volume sets it, leaving an opening volume clears it, so the same pair of volumes serves
// a train running back the other way.
//
// A crossing parent's children by index: 1 the first barrier (animator with the states "KAclose"
// and "KAopen", and the bell's audio source), 2 the second barrier, 3 the blocking object; the
// closing volume is a child of the crossing parent too.
#pragma once

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"

class KAManager : public jl::Component {
    JL_COMPONENT(KAManager, jl::Component)
    jl::GameObject* Tanda = nullptr;    // the closing volume met last
    jl::GameObject* Sensor = nullptr;   // its crossing's blocking object
    jl::GameObject* Palang1 = nullptr;  // first barrier
    jl::GameObject* Palang2 = nullptr;  // second barrier
    bool Maju = true;                   // closing volumes come before opening volumes
    jl::AudioSource* audioSource = nullptr;  // the bell

    bool closed() const { return m_closed; }

protected:
    void OnTriggerEnter(jl::Collider& other) override;
    void OnTriggerExit(jl::Collider& other) override;
    void OnDisable() override;

private:
    void FindCrossing(jl::GameObject& closingVolume);
    void Close();
    void Open();

    jl::GameObject* Parent = nullptr;  // the crossing parent met last
    jl::Animator* animPintu1 = nullptr;
    jl::Animator* animPintu2 = nullptr;
    bool m_closed = false;  // this train holds the crossing closed
};
