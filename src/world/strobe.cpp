/*
 * Plays sprite sheets on a lamp by moving the emission map's scale and offset from tile to tile.
 * Enabling the lamp starts a chain: AnimationsNext selects an entry and starts the AnimationPlay
 * coroutine, which calls AnimationsNext again when its passes are done. ControlStrobo drives that
 * chain from outside by enabling or disabling the lamp according to the shader its renderer shows.
 */
#include "world/strobe.h"

#include "platform/time.h"

namespace {

// Tints of the first six passes of every animation; later passes keep the sixth.
const jl::Color kPassColors[] = {
    {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0.9215686f, 0.0156863f, 1},
    {0, 1, 1, 1}, {1, 0, 1, 1},
};

}  // namespace

void StroboLamp::AnimationsStart() {
    if (Animations.empty()) return;
    auto* renderer = GetComponent<jl::Renderer>();
    if (!renderer) return;
    // Enabling again starts a fresh chain; the old one must not keep flipping frames too.
    StopCoroutine("AnimationPlay");
    mat = renderer->material();  // own copy: other lamps with this material stay as they are
    lastText = mat ? mat->GetTexture("_EmissionMap") : nullptr;
    // AnimationsNext steps before it reads, so -1 makes it begin with entry 0.
    animID = -1;
    AnimationsNext();
}

// Wraps at the end of the list: with three entries, 2 is followed by 0. When the conditions for
// playing fail no coroutine starts, and so nothing calls this again until the lamp is restarted.
void StroboLamp::AnimationsNext() {
    animID = animID + 1 >= static_cast<int>(Animations.size()) ? 0 : animID + 1;
    anim = Animations[animID];
    if (anim.AnimTexture && anim.FPS > 0 && mat) StartCoroutine(AnimationPlay(), "AnimationPlay");
}

jl::Routine StroboLamp::AnimationPlay() {
    // A local copy keeps the sheet and its timing constant across the waits, even if the anim
    // field changes meanwhile.
    const TAnimation a = anim;
    // Tile counts of 0 or less are treated as 1, which keeps the divisions below valid.
    const int columns = a.XTiles > 0 ? a.XTiles : 1;
    const int rows = a.YTiles > 0 ? a.YTiles : 1;
    const float sx = 1.0f / columns;
    const float sy = 1.0f / rows;
    const float wait = 1.0f / a.FPS;
    bool backwards = false;
    // Holds the scale in x and y and the offset in z and w. A sheet of 4 by 2 tiles starts at
    // (0.25, 0.5, 0, 0.5), the top left tile, since the vertical offset counts from the bottom.
    jl::Vec4 v(sx, sy, 0, 1 - sy);
    if (lastText != a.AnimTexture) {
        mat->SetTexture("_EmissionMap", a.AnimTexture);
        lastText = a.AnimTexture;
    }
    for (int i = 0; i < a.PlayCount; ++i) {
        // The limit must equal the number of entries in kPassColors; a larger one would read past
        // the array.
        if (i < 6) mat->SetColor("_EmissionColor", kPassColors[i]);
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                if (a.FramesOrder == TOrder::Random) {
                    // Offsets accumulate; the sheet's texture wraps.
                    v.z += sx * jl::Random::Range(0, columns - 1);
                    v.w += sy * jl::Random::Range(0, rows - 1);
                } else if (backwards) {  // only PingPong runs every second pass backwards
                    // Mirrors the forward formula: on a 4 by 2 sheet the first backward step gives
                    // offset (0.75, 0), which is the tile where the forward pass ended.
                    v.z = 1 - sx - sx * x;
                    v.w = sy * y;
                } else {
                    v.z = sx * x;
                    v.w = 1 - sy - sy * y;
                }
                mat->SetVector("_EmissionMapScaleOffset", v);
                co_await jl::Seconds(wait);
            }
        }
        if (a.FramesOrder == TOrder::PingPong) backwards = !backwards;
    }
    AnimationsNext();
}

void TAnimation::Reflect(jl::StructBuilder<TAnimation>& b) {
    b.Field("AnimTexture", &TAnimation::AnimTexture)
        .Field("FramesOrder", &TAnimation::FramesOrder)
        .Field("PlayCount", &TAnimation::PlayCount)
        .Field("XTiles", &TAnimation::XTiles)
        .Field("YTiles", &TAnimation::YTiles)
        .Field("FPS", &TAnimation::FPS);
}

void StroboLamp::Reflect(jl::TypeBuilder<StroboLamp>& b) {
    b.Field("Animations", &StroboLamp::Animations)
        .Field("anim", &StroboLamp::anim)
        .Field("animID", &StroboLamp::animID)
        .Field("mat", &StroboLamp::mat)
        .Field("lastText", &StroboLamp::lastText);
    b.Method("AnimationsStart", &StroboLamp::AnimationsStart)
        .Method("AnimationsNext", &StroboLamp::AnimationsNext)
        .Routine("AnimationPlay", &StroboLamp::AnimationPlay);
}
JL_REGISTER(StroboLamp)

// --- ControlStrobo --------------------------------------------------------------------------

void ControlStrobo::Start() {
    rend = GetComponent<jl::Renderer>();
    sapi = GetComponent<StroboLamp>();
}

void ControlStrobo::Update() {
    if (!rend || !sapi) return;
    const jl::Material* shown = rend->sharedMaterial();
    // Comparing shaders instead of material pointers still matches once StroboLamp has given the
    // renderer its own copy of the material.
    const bool lit = shown && shown->shader == shader1;
    // Acts only on a change, because enabling restarts the animation list from its first entry.
    if (sapi->enabled() != lit) sapi->SetEnabled(lit);
}

void ControlStrobo::Reflect(jl::TypeBuilder<ControlStrobo>& b) {
    b.Field("rend", &ControlStrobo::rend)
        .Field("shader1", &ControlStrobo::shader1)
        .Field("sapi", &ControlStrobo::sapi);
}
JL_REGISTER(ControlStrobo)
