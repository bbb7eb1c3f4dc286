// Flags that wave by swapping through meshes baked one per animation frame: the frame model is a
// container object with one child per frame, shared by every flag that shows it.
#pragma once

#include <vector>

#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/scene.h"

class FlagAnimatedMesh : public jl::Component {
    JL_COMPONENT(FlagAnimatedMesh, jl::Component)
    std::vector<jl::MeshFilter*> meshCache;  // the frames, in child order
    jl::Transform* meshCached = nullptr;     // the container the cache was built from
    jl::Transform* meshContainerFBX = nullptr;
    float playSpeed = 1;  // frames per second
    float playSpeedRandom = 0;
    bool randomSpeedLoop = false;
    float currentSpeed = 0;
    float currentFrame = 0;
    int meshCacheCount = 0;
    jl::MeshFilter* meshFilter = nullptr;
    jl::Renderer* rendererComponent = nullptr;
    float updateInterval = 0.05f;
    bool randomRotateX = false;
    bool randomRotateY = false;
    bool randomRotateZ = false;
    bool randomStartFrame = true;
    bool randomRotateLoop = false;
    bool loop = true;
    bool pingPong = false;
    bool playOnAwake = true;
    jl::Vec2 randomStartDelay{0, 0};
    float startDelay = 0;
    float startDelayCounter = 0;
    // Shared by every flag: consecutive flags start half a millisecond apart.
    static inline float updateSeed = 0;
    bool pingPongToggle = false;
    jl::Transform* transformCache = nullptr;
    float delta = 0;

    void Play();
    void RandomRotate();
    void RandomizePlaySpeed();
    void FillCacheArray();
    void CheckIfMeshHasChanged();
    void GetRequiredComponents();
    void Animate();
    bool NextFrame();      // true when a loop ended
    bool PingPongFrame();  // true on a turn-around
    void RandomizePropertiesAfterLoop();

protected:
    void Start() override;
    void Update() override;

private:
    void ShowFrame(float frame);
    float RandomFrame() const;
};
