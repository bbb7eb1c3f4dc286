// The renderer's shaders. Written as GLSL 3.30 core but within what OpenGL ES 3.0 offers:
// PrepareShader (gl/gpu.h) swaps the version line for an ES context and puts the default
// precisions after it, so a shader writes no precision line of its own. Fragment shaders default
// to mediump, which on a phone's GPU is about 1 m steps 2 km from the origin: world-space values
// (positions, the camera, lights, shadow coordinates) are declared highp.
//
// Every program is listed in kPrograms: the shader test validates each for GLSL 3.30 and GLSL ES
// 3.00 with glslangValidator.
#pragma once

namespace jl::gl::shaders {

// An object's placement arrives as vertex attributes: per instance when many are drawn at once,
// or as constant values for a single object.
#define JL_PLACEMENT_GLSL                                        \
    "layout(location = 4) in vec4 aModel0;\n"                    \
    "layout(location = 5) in vec4 aModel1;\n"                    \
    "layout(location = 6) in vec4 aModel2;\n"                    \
    "layout(location = 7) in vec4 aModel3;\n"                    \
    "layout(location = 8) in vec3 aNormal0;\n"                   \
    "layout(location = 9) in vec3 aNormal1;\n"                   \
    "layout(location = 10) in vec3 aNormal2;\n"

// World position, normal, texture coordinate, vertex colour and shadow position for kLitFragment
// and kUnlitFragment. Locations 0 to 3 come from the mesh and 4 to 10 from the placement, so
// vertex setup has to keep these numbers. aModel0 to aModel3 are the columns of the model matrix,
// not its rows. Normals have a matrix of their own, because under uneven scaling the model matrix
// would tilt them off the surface. vNormal leaves here unnormalised, as interpolation would
// shorten it again, and vShadow leaves undivided by w, so the fragment shader does both per pixel.
inline constexpr const char* kSceneVertex = "#version 330 core\n" JL_PLACEMENT_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vUv = aUv;
    vColor = aColor;
    vShadow = uShadowViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Linear fog by distance from the camera; off when the end is not past the start.
#define JL_FOG_GLSL                                                        \
    "uniform highp vec3 uCameraPos;\n"                                     \
    "uniform vec3 uFogColor;\n"                                            \
    "uniform vec2 uFogRange;\n"                                            \
    "vec3 Fog(vec3 c) {\n"                                                 \
    "    if (uFogRange.y <= uFogRange.x) return c;\n"                      \
    "    float f = clamp((distance(vWorld, uCameraPos) - uFogRange.x) /\n" \
    "                    (uFogRange.y - uFogRange.x), 0.0, 1.0);\n"        \
    "    return mix(c, uFogColor, f);\n"                                   \
    "}\n"

// Light from ambient, sun and up to eight lamps multiplies the albedo; emission is added
// afterwards, so it glows in the dark, and fog comes last, leaving alpha alone. uSunDir and spot
// directions point the way light travels, hence the minus signs, and must be unit length. Lamp
// strength falls as the square of 1 - distance / range: at half the range it is 0.25, beyond it 0.
// Ranges must be above zero. A spot ends sharply where the cosine drops below w. Shadow() gives
// 1.0 for lit or uncovered ground; at p.x = 0.04 a shadow has 0.48 of its strength.
inline constexpr const char* kLitFragment =
    "#version 330 core\n"
    "in highp vec3 vWorld;\n in vec3 vNormal;\n in vec2 vUv;\n in vec4 vColor;\n"
    "in highp vec4 vShadow;\n" JL_FOG_GLSL R"(
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
uniform sampler2D uEmissionMap;
uniform vec4 uEmissionST;
uniform vec3 uEmission;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform vec2 uShadowSoft;     // x: four taps when 1; y: one texel of the map
uniform int uLightCount;
uniform highp vec4 uLightPos[8];  // xyz, w = range
uniform vec3 uLightColor[8];
uniform vec4 uLightSpot[8];   // xyz = direction, w = cosine of the half cone (-2: point light)
out vec4 fragColor;

float Shadow() {
    if (uShadowOn < 0.5) return 1.0;
    highp vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Shadows fade out towards the edge of the covered ground, so its border never shows.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
    float lit;
    if (uShadowSoft.x > 0.5) {
        float t = uShadowSoft.y * 0.75;
        lit = 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) +
                      texture(uShadowMap, p + vec3(t, -t, 0.0)) +
                      texture(uShadowMap, p + vec3(-t, t, 0.0)) +
                      texture(uShadowMap, p + vec3(t, t, 0.0)));
    } else {
        lit = texture(uShadowMap, p);
    }
    return mix(1.0, lit, fade);
}

void main() {
    vec4 albedo = texture(uMainTex, vUv * uMainST.xy + uMainST.zw) * uColor * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * Shadow();
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 0.0001);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        float cone = uLightSpot[i].w < -1.0 ? 1.0 : step(uLightSpot[i].w, dot(-l, uLightSpot[i].xyz));
        light += uLightColor[i] * max(dot(n, l), 0.0) * fall * fall * cone;
    }
    // Vertex colours tint the glow too, so lamps of several colours can share one material.
    vec3 emission = texture(uEmissionMap, vUv * uEmissionST.xy + uEmissionST.zw).rgb * uEmission *
                    vColor.rgb;
    fragColor = vec4(Fog(albedo.rgb * light + emission), albedo.a);
}
)";

// Texture, uniform colour and vertex colour multiplied together, with no lamps or shadow, then
// fogged. vWorld is declared although main never names it, because Fog() measures the distance
// with it, and it has to stand before JL_FOG_GLSL. With a fog range of 50 to 150, a point 100 away
// is an even mix of its colour and the fog's. Alpha passes through unfogged.
inline constexpr const char* kUnlitFragment =
    "#version 330 core\n"
    "in highp vec3 vWorld;\n in vec2 vUv;\n in vec4 vColor;\n" JL_FOG_GLSL R"(
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec4 c = texture(uMainTex, vUv * uMainST.xy + uMainST.zw) * uColor * vColor;
    fragColor = vec4(Fog(c.rgb), c.a);
}
)";

// The sky behind everything a camera drew: drawn last among the opaque things, at the far
// plane, so only the pixels nothing covers pay for it.
inline constexpr const char* kSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
out vec2 vNdc;
void main() {
    vNdc = aPosition.xy;
    gl_Position = vec4(aPosition.xy, 1.0, 1.0);
}
)";

// Unprojects the far-plane point of the pixel, divides by w and subtracts the camera to get the
// view direction, then layers gradient, sun, stars, clouds and fog in that order, so clouds cover
// stars and fog covers the horizon. uSunSize must stay below 1, or smoothstep's edges meet. About
// 0.35% of the star cells pass the 0.9965 step. The cloud octaves weigh 0.9375 together, so the
// division restores a 0 to 1 range; a cover of 0.4 starts clouds at noise 0.6 and completes them
// at 0.9. The 0.3 and 0.12 added to up keep the divisions finite at the horizon.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform highp mat4 uInvViewProj;
uniform highp vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;        // the way the sunlight travels
uniform vec3 uSunDisc;
uniform float uSunSize;      // cosine of the disc's angular radius
uniform vec3 uCloudColor;
uniform float uCloudCover;
uniform float uStars;
uniform highp float uTime;
uniform vec4 uFog;           // rgb, a = 1 when the scene has fog
out vec4 fragColor;

highp float Hash(highp vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float Noise(highp vec2 p) {
    highp vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float Clouds(highp vec2 p) {
    float v = 0.5 * Noise(p) + 0.25 * Noise(p * 2.03 + 7.1) + 0.125 * Noise(p * 4.01 + 3.7) +
              0.0625 * Noise(p * 8.05 + 1.3);
    return v / 0.9375;
}

void main() {
    highp vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    highp vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float up = dir.y;
    vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(up, 0.0, 1.0)));
    if (up < 0.0) sky = mix(uHorizon, uHorizon * 0.8, clamp(-up * 6.0, 0.0, 1.0));
    float toSun = dot(dir, -uSunDir);
    float disc = smoothstep(uSunSize, mix(uSunSize, 1.0, 0.3), toSun);
    float halo = pow(max(toSun, 0.0), 48.0) * 0.45 + pow(max(toSun, 0.0), 6.0) * 0.12;
    sky += uSunDisc * (disc + halo);
    if (up > 0.0) {
        if (uStars > 0.0) {
            highp vec2 cell = floor(dir.xz / (up + 0.3) * 220.0);
            float star = step(0.9965, Hash(cell)) * Hash(cell + 3.1);
            sky += vec3(star * uStars * smoothstep(0.05, 0.3, up));
        }
        highp vec2 p = dir.xz / (up + 0.12) * 1.6 + vec2(uTime * 0.004, uTime * 0.0015);
        float c = Clouds(p);
        float cover = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.3, c);
        vec3 cloud = uCloudColor * (0.82 + 0.18 * c) + uSunDisc * 0.25 * pow(max(toSun, 0.0), 4.0);
        sky = mix(sky, cloud, cover * smoothstep(0.0, 0.12, up));
    }
    if (uFog.a > 0.5) sky = mix(sky, uFog.rgb, 1.0 - smoothstep(0.0, 0.1, abs(up)));
    fragColor = vec4(sky, 1.0);
}
)";

#undef JL_FOG_GLSL

// Position alone, from the same attribute locations as kSceneVertex, so the same mesh and instance
// data can feed it; the normal columns are declared but unread. The product runs left to right,
// combining the matrices first, whereas kSceneVertex goes through the world position. Rounding can
// therefore differ in the last bits, and the two should not be paired by an equal depth test.
inline constexpr const char* kDepthVertex = "#version 330 core\n" JL_PLACEMENT_GLSL R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0); }
)";

#undef JL_PLACEMENT_GLSL

// Depth is written by the fixed pipeline, so main has nothing to do, but an OpenGL ES program
// still needs a fragment shader to link. Nothing is sampled or discarded: a texel with zero alpha
// leaves depth just like an opaque one.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Interface quads in screen pixels (y down), each with its colour, fill and clip rectangle, so
// that many draw in one call.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec3 aUv;
layout(location = 2) in vec2 aLocal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aClip;
layout(location = 5) in vec4 aFill;
layout(location = 6) in float aTextured;
uniform vec2 uScreen;
out vec3 vUv;
out vec2 vLocal;
flat out vec4 vColor;
flat out vec4 vClip;
flat out vec4 vFill;
flat out float vTextured;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    vColor = aColor;
    vClip = aClip;
    vFill = aFill;
    vTextured = aTextured;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The interface's fragment shader, reading its picture through Picture(uv) defined after it: one
// texture read (a software renderer reads every texture a shader could pick). Fills are built
// into programs of their own: a software renderer also runs every branch, and a fill's angle is
// dear.
#define JL_UI_FRAGMENT_MAIN                                                                        \
    "in highp vec3 vUv;  // highp: lines sit in a 2048-texel atlas; z: layer\n"                    \
    "in vec2 vLocal;  // 0…1 across the rect, y down\n"                                            \
    "flat in vec4 vColor;\n"                                                                       \
    "flat in highp vec4 vClip;  // x0, y0, x1, y1 in whole pixels, y down\n"                       \
    "flat in vec4 vFill;  // method, amount, origin, clockwise\n"                                  \
    "flat in float vTextured;  // 0: plain colour\n"                                               \
    "uniform highp vec2 uScreen;\n"                                                                \
    "out vec4 fragColor;\n"                                                                        \
    "vec4 Picture(highp vec3 uv);\n"                                                               \
    "void main() {\n"                                                                              \
    "    highp vec2 p = vec2(gl_FragCoord.x, uScreen.y - gl_FragCoord.y);\n"                       \
    "    if (p.x < vClip.x || p.y < vClip.y || p.x >= vClip.z || p.y >= vClip.w) discard;\n"       \
    "#ifdef JL_UI_FILLS\n"                                                                         \
    "    int fill = int(vFill.x + 0.5);  // 0 none, 1 horizontal, 2 vertical, 3 radial\n"          \
    "    int origin = int(vFill.z + 0.5);\n"                                                       \
    "    float t = 0.0;\n"                                                                         \
    "    if (fill == 1) {\n"                                                                       \
    "        t = origin == 1 ? 1.0 - vLocal.x : vLocal.x;\n"                                       \
    "    } else if (fill == 2) {\n"                                                                \
    "        t = origin == 1 ? vLocal.y : 1.0 - vLocal.y;\n"                                       \
    "    } else if (fill == 3) {\n"                                                                \
    "        vec2 d = vLocal - 0.5;\n"                                                             \
    "        float a = atan(d.y, d.x);  // clockwise on screen from the right\n"                   \
    "        float start = origin == 0 ? 1.5707963\n"                                              \
    "                    : (origin == 1 ? 0.0 : (origin == 2 ? -1.5707963 : 3.1415927));\n"        \
    "        t = mod(vFill.w > 0.5 ? a - start : start - a, 6.2831853) / 6.2831853;\n"             \
    "    }\n"                                                                                      \
    "    if (fill != 0 && vFill.y < 1.0 && t >= vFill.y) discard;\n"                               \
    "#endif\n"                                                                                     \
    "    vec4 picture = vTextured > 0.5 ? Picture(vec3(vUv.x, 1.0 - vUv.y, vUv.z)) : vec4(1.0);\n" \
    "    fragColor = picture * vColor;\n"                                                          \
    "}\n"

// Supplies the body for the Picture() prototype in JL_UI_FRAGMENT_MAIN and ignores the layer in
// uv.z. Both variants call their sampler uTexture, so the uniform's name is the same whichever
// program is in use.
#define JL_UI_PICTURE_2D                \
    "uniform sampler2D uTexture;\n" \
    "vec4 Picture(highp vec3 uv) { return texture(uTexture, uv.xy); }\n"
// Pictures held as layers of an array texture.
#define JL_UI_PICTURE_ARRAY                     \
    "uniform highp sampler2DArray uTexture;\n" \
    "vec4 Picture(highp vec3 uv) { return texture(uTexture, uv); }\n"

// Without JL_UI_FILLS the fill test is not compiled in and vFill goes unread, so a quad with a
// partial fill would be drawn whole here.
inline constexpr const char* kUiFragment =
    "#version 330 core\n" JL_UI_FRAGMENT_MAIN JL_UI_PICTURE_2D;
// The layer is uv.z rounded to the nearest whole number by the texture lookup. It is interpolated
// like the rest of vUv, so the corners of a quad must carry the same layer.
inline constexpr const char* kUiArrayFragment =
    "#version 330 core\n" JL_UI_FRAGMENT_MAIN JL_UI_PICTURE_ARRAY;
// The define has to follow the version line, which GLSL wants first, and precede the main text
// that tests it. A pixel stays while its t is below the amount: horizontal, origin 0 and amount
// 0.25 keep the left quarter. Vertical origin 0 starts at the bottom. Radial origins 0 to 3 start
// at the bottom, right, top and left; from the top, clockwise, 0.25 keeps the upper right
// quadrant. An amount of 1 or more skips the test, so no pixel on the far edge is lost.
inline constexpr const char* kUiFillFragment =
    "#version 330 core\n#define JL_UI_FILLS\n" JL_UI_FRAGMENT_MAIN JL_UI_PICTURE_2D;
// The fill is worked out from vLocal, not from texture coordinates, so it cuts a layered picture
// just as it cuts a plain one.
inline constexpr const char* kUiArrayFillFragment =
    "#version 330 core\n#define JL_UI_FILLS\n" JL_UI_FRAGMENT_MAIN JL_UI_PICTURE_ARRAY;

#undef JL_UI_PICTURE_ARRAY
#undef JL_UI_PICTURE_2D
#undef JL_UI_FRAGMENT_MAIN

// One vertex and fragment pair. The pointers refer to string literals, which last for the whole
// run, so there is nothing to free. A fragment shader may read fewer outputs than its vertex
// shader writes, but what it reads must match in name and type.
struct Program {
    const char* name;
    const char* vertex;
    const char* fragment;
};
inline constexpr Program kLit{"Lit", kSceneVertex, kLitFragment};
inline constexpr Program kUnlit{"Unlit", kSceneVertex, kUnlitFragment};
// The vertex shader takes positions already in clip space and sets z equal to w, which lands at
// the far end of the depth range. The depth test must let equal values pass, or the sky fails
// against a depth buffer cleared to 1.0.
inline constexpr Program kSky{"Sky", kSkyVertex, kSkyFragment};
inline constexpr Program kDepth{"Depth", kDepthVertex, kDepthFragment};
// On an 800 pixel wide screen x = 200 becomes -0.5, and y = 0 becomes the top edge at +1. Colour,
// clip, fill and the textured flag are flat, taken from one vertex of a triangle, so every corner
// of a quad should repeat them. The clip's far edges are exclusive: 10 to 20 keeps the pixel
// centres 10.5 to 19.5, ten pixels.
inline constexpr Program kUi{"UI", kUiVertex, kUiFragment};
inline constexpr Program kUiArray{"UI array", kUiVertex, kUiArrayFragment};
inline constexpr Program kUiFill{"UI fill", kUiVertex, kUiFillFragment};
// The four interface programs share kUiVertex, so vertices laid out for one can be drawn with
// another.
inline constexpr Program kUiArrayFill{"UI array fill", kUiVertex, kUiArrayFillFragment};
// The entries are copies of the constants above, so compare names or shader pointers, not
// addresses. A new program does not join by itself; it has to be added here too.
inline constexpr Program kPrograms[] = {kLit,     kUnlit, kSky,    kDepth,
                                        kUi,      kUiArray, kUiFill, kUiArrayFill};

}  // namespace jl::gl::shaders
