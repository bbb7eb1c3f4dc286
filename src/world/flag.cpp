/*
 * Plays a mesh flipbook: a container's children are cached as frames, and a fractional frame
 * position picks which child's mesh the flag's own MeshFilter shows. Start builds the cache and
 * schedules Play, which draws the starting frame and speed. Update then measures the frame time,
 * waits out the start delay and calls Animate, which moves the position with NextFrame or
 * PingPongFrame and hands it to ShowFrame. The position and speed persist between frames, so the
 * helpers depend on Update having stored delta first.
 */
#include "world/flag.h"

#include "platform/time.h"

// The cache is built before Play is scheduled, so Play finds frames to choose from. The shared
// seed grows by 0.0005 per flag: with the default interval of 0.05 the first flag starts after
// 0.0505 s, the second after 0.051 s, and after about a hundred flags the seed returns to 0.
void FlagAnimatedMesh::Start() {
    transformCache = &transform();
    CheckIfMeshHasChanged();
    startDelay = jl::Random::Range(randomStartDelay.x, randomStartDelay.y);
    updateSeed += 0.0005f;
    if (playOnAwake) Invoke("Play", updateInterval + updateSeed);
    if (updateSeed >= updateInterval) updateSeed = 0;
    // Building the cache already fetches the renderer; this covers a flag whose cache was left as
    // it stood.
    if (!rendererComponent) GetRequiredComponents();
}

// The delay counter only grows, so the delay is served once per component: a later Play does not
// wait again. Because the test is strict, a delay of 0 still needs one frame with a positive time
// step.
void FlagAnimatedMesh::Update() {
    delta = jl::Time::deltaTime();
    startDelayCounter += delta;
    if (startDelayCounter > startDelay) {
        if (rendererComponent) rendererComponent->SetEnabled(true);
        Animate();
    }
    // A flag that does not loop disables itself at the end of its one pass.
    if (!enabled() && rendererComponent) rendererComponent->SetEnabled(false);
}

void FlagAnimatedMesh::GetRequiredComponents() {
    rendererComponent = GetComponent<jl::Renderer>();
}

// Compares containers, not their contents: children added to the same container later are not
// noticed until FillCacheArray is called directly.
void FlagAnimatedMesh::CheckIfMeshHasChanged() {
    if (meshContainerFBX && meshContainerFBX != meshCached) FillCacheArray();
}

void FlagAnimatedMesh::FillCacheArray() {
    if (!meshContainerFBX) return;  // no frame model: the flag shows its own mesh, still
    GetRequiredComponents();
    if (!transformCache) transformCache = &transform();
    meshFilter = transformCache->gameObject().GetComponent<jl::MeshFilter>();
    meshCacheCount = meshContainerFBX->childCount();
    meshCached = meshContainerFBX;
    meshCache.clear();
    // Every child gets an entry, even one without a mesh filter, so that an index into the cache
    // stays equal to the child's index.
    for (int i = 0; i < meshCacheCount; ++i)
        meshCache.push_back(
            meshContainerFBX->GetChild(i)->gameObject().GetComponent<jl::MeshFilter>());
    currentFrame = RandomFrame();
    ShowFrame(currentFrame);
}

// A frame position in [0, count): the engine's random value includes 1, which would be one past
// the last frame.
float FlagAnimatedMesh::RandomFrame() const {
    // With four frames a random value of 0.6 gives 2.4, and exactly 1 gives 4, which becomes 0.
    // With no frames the comparison 0 < 0 fails and the result is 0 as well.
    const float f = jl::Random::value() * meshCacheCount;
    return f < meshCacheCount ? f : 0.0f;
}

// The fraction is cut off, so position 3.7 shows frame 3; it is kept in currentFrame, where small
// steps add up over several game frames.
void FlagAnimatedMesh::ShowFrame(float frame) {
    if (!meshFilter || meshCacheCount <= 0) return;
    // A negative speed (playSpeedRandom above playSpeed) can carry the position outside the
    // series; the shown frame stays a valid one.
    const int i = jl::Clamp(static_cast<int>(frame), 0, meshCacheCount - 1);
    // The count and the cache are separately registered fields, so the size is checked too. An
    // empty entry leaves the previous mesh showing.
    if (i < static_cast<int>(meshCache.size()) && meshCache[i])
        meshFilter->mesh = meshCache[i]->mesh;
}

// Can be called at any time to start over. Cancelling the pending invocations first keeps the call
// scheduled by Start from restarting the flag a second time, and enabling the component revives a
// flag that had finished its single pass.
void FlagAnimatedMesh::Play() {
    CancelInvoke();
    currentFrame = randomStartFrame ? RandomFrame() : 0.0f;
    ShowFrame(currentFrame);
    SetEnabled(true);
    RandomizePlaySpeed();
    RandomRotate();
}

// A speed of 1 with a spread of 0.3 gives something between 0.7 and 1.3; a spread of 0 or less
// uses playSpeed exactly.
void FlagAnimatedMesh::RandomizePlaySpeed() {
    currentSpeed = playSpeedRandom > 0
                       ? jl::Random::Range(playSpeed - playSpeedRandom, playSpeed + playSpeedRandom)
                       : playSpeed;
}

// Replaces the angle of each chosen axis with a whole number of degrees and leaves the others
// alone. The angles are read again for each axis so that the previous axis's change is included.
void FlagAnimatedMesh::RandomRotate() {
    const bool axes[] = {randomRotateX, randomRotateY, randomRotateZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (!axes[axis]) continue;
        jl::Vec3 e = transform().localEulerAngles();
        e[axis] = static_cast<float>(jl::Random::Range(0, 360));
        transform().SetLocalEulerAngles(e);
    }
}

// The position is advanced before the mesh is chosen, and a speed drawn at the end of a loop takes
// effect from the next step. A flag without a renderer stays on its current frame.
void FlagAnimatedMesh::Animate() {
    if (!rendererComponent || !rendererComponent->isVisible()) return;  // off-screen: hold
    const bool ended = pingPong ? PingPongFrame() : NextFrame();
    if (ended) RandomizePropertiesAfterLoop();
    ShowFrame(currentFrame);
}

bool FlagAnimatedMesh::NextFrame() {
    currentFrame += currentSpeed * delta;
    if (currentFrame > meshCacheCount + 1)
        currentFrame = 0;
    else if (currentFrame >= meshCacheCount)
        currentFrame = meshCacheCount - currentFrame;
    else
        return false;
    // Disabling here is what Update looks for straight after Animate, when it hides the renderer
    // too.
    if (!loop) SetEnabled(false);
    return true;
}

// The direction flag starts out false, so an unset flag first runs backwards to frame 0 and then
// forwards. Both ends return true, so the after-loop randomising happens twice per round trip. The
// loop setting is not read here.
bool FlagAnimatedMesh::PingPongFrame() {
    currentFrame += pingPongToggle ? currentSpeed * delta : -currentSpeed * delta;
    if (currentFrame <= 0) {
        currentFrame = 0;
        pingPongToggle = true;
        return true;
    }
    if (currentFrame >= meshCacheCount) {
        // With ten frames, reaching 10 puts the position at 9; the next backward step falls below
        // 9 and shows frame 8, so the last frame is not held twice.
        currentFrame = static_cast<float>(meshCacheCount - 1);
        pingPongToggle = false;
        return true;
    }
    return false;
}

void FlagAnimatedMesh::RandomizePropertiesAfterLoop() {
    if (randomSpeedLoop) RandomizePlaySpeed();
    if (randomRotateLoop) RandomRotate();
}

void FlagAnimatedMesh::Reflect(jl::TypeBuilder<FlagAnimatedMesh>& b) {
    using F = FlagAnimatedMesh;
    b.Field("meshCache", &F::meshCache)
        .Field("meshCached", &F::meshCached)
        .Field("meshContainerFBX", &F::meshContainerFBX)
        .Field("playSpeed", &F::playSpeed)
        .Field("playSpeedRandom", &F::playSpeedRandom)
        .Field("randomSpeedLoop", &F::randomSpeedLoop)
        .Field("currentSpeed", &F::currentSpeed)
        .Field("currentFrame", &F::currentFrame)
        .Field("meshCacheCount", &F::meshCacheCount)
        .Field("meshFilter", &F::meshFilter)
        .Field("rendererComponent", &F::rendererComponent)
        .Field("updateInterval", &F::updateInterval)
        .Field("randomRotateX", &F::randomRotateX)
        .Field("randomRotateY", &F::randomRotateY)
        .Field("randomRotateZ", &F::randomRotateZ)
        .Field("randomStartFrame", &F::randomStartFrame)
        .Field("randomRotateLoop", &F::randomRotateLoop)
        .Field("loop", &F::loop)
        .Field("pingPong", &F::pingPong)
        .Field("playOnAwake", &F::playOnAwake)
        .Field("randomStartDelay", &F::randomStartDelay)
        .Field("startDelay", &F::startDelay)
        .Field("startDelayCounter", &F::startDelayCounter)
        .Field("pingPongToggle", &F::pingPongToggle)
        .Field("transformCache", &F::transformCache)
        .Field("delta", &F::delta);
    // Start schedules Play by this string, so the two must be renamed together.
    b.Method("Play", &F::Play)
        .Method("RandomRotate", &F::RandomRotate)
        .Method("RandomizePlaySpeed", &F::RandomizePlaySpeed)
        .Method("FillCacheArray", &F::FillCacheArray)
        .Method("CheckIfMeshHasChanged", &F::CheckIfMeshHasChanged)
        .Method("GetRequiredComponents", &F::GetRequiredComponents)
        .Method("Animate", &F::Animate)
        .Method("RandomizePropertiesAfterLoop", &F::RandomizePropertiesAfterLoop);
}
JL_REGISTER(FlagAnimatedMesh)
