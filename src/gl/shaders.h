// The renderer's shaders. Written as GLSL 3.30 core but within what OpenGL ES 3.0 offers, so
// swapping the version line is all a phone build needs.
#pragma once

namespace jl::gl::shaders {

inline constexpr const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vColor = aColor;
    vShadow = uShadowViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Linear fog by distance from the camera; off when the end is not past the start.
#define JL_FOG_GLSL                                                        \
    "uniform vec3 uCameraPos;\n"                                           \
    "uniform vec3 uFogColor;\n"                                            \
    "uniform vec2 uFogRange;\n"                                            \
    "vec3 Fog(vec3 c) {\n"                                                 \
    "    if (uFogRange.y <= uFogRange.x) return c;\n"                      \
    "    float f = clamp((distance(vWorld, uCameraPos) - uFogRange.x) /\n" \
    "                    (uFogRange.y - uFogRange.x), 0.0, 1.0);\n"        \
    "    return mix(c, uFogColor, f);\n"                                   \
    "}\n"

inline constexpr const char* kLitFragment =
    "#version 330 core\n"
    "precision mediump float;\n"
    "in vec3 vWorld;\n in vec3 vNormal;\n in vec2 vUv;\n in vec4 vColor;\n in vec4 "
    "vShadow;\n" JL_FOG_GLSL R"(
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
uniform int uLightCount;
uniform vec4 uLightPos[4];    // xyz, w = range
uniform vec3 uLightColor[4];
uniform vec4 uLightSpot[4];   // xyz = direction, w = cosine of the half cone (-2: point light)
out vec4 fragColor;

float Shadow() {
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    return texture(uShadowMap, p);
}

void main() {
    vec4 albedo = texture(uMainTex, vUv * uMainST.xy + uMainST.zw) * uColor * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * Shadow();
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 0.0001);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        float cone = uLightSpot[i].w < -1.0 ? 1.0 : step(uLightSpot[i].w, dot(-l, uLightSpot[i].xyz));
        light += uLightColor[i] * max(dot(n, l), 0.0) * fall * fall * cone;
    }
    vec3 emission = texture(uEmissionMap, vUv * uEmissionST.xy + uEmissionST.zw).rgb * uEmission;
    fragColor = vec4(Fog(albedo.rgb * light + emission), albedo.a);
}
)";

inline constexpr const char* kUnlitFragment =
    "#version 330 core\n"
    "precision mediump float;\n"
    "in vec3 vWorld;\n in vec2 vUv;\n in vec4 vColor;\n" JL_FOG_GLSL R"(
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec4 c = texture(uMainTex, vUv * uMainST.xy + uMainST.zw) * uColor * vColor;
    fragColor = vec4(Fog(c.rgb), c.a);
}
)";

#undef JL_FOG_GLSL

inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
uniform mat4 uModel;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline constexpr const char* kDepthFragment = R"(#version 330 core
precision mediump float;
void main() {}
)";

// Interface quads in screen pixels (y down), with the fill of filled images.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
precision mediump float;
in vec2 vUv;
in vec2 vLocal;   // 0…1 across the rect, y down
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uFill;      // 0 none, 1 horizontal, 2 vertical, 3 radial
uniform float uAmount;
uniform int uOrigin;
uniform float uClockwise;
out vec4 fragColor;
void main() {
    float t = 0.0;
    if (uFill == 1) {
        t = uOrigin == 1 ? 1.0 - vLocal.x : vLocal.x;
    } else if (uFill == 2) {
        t = uOrigin == 1 ? vLocal.y : 1.0 - vLocal.y;
    } else if (uFill == 3) {
        vec2 d = vLocal - 0.5;
        float a = atan(d.y, d.x);  // clockwise on screen from the right
        float start = uOrigin == 0 ? 1.5707963 : (uOrigin == 1 ? 0.0 : (uOrigin == 2 ? -1.5707963 : 3.1415927));
        t = mod(uClockwise > 0.5 ? a - start : start - a, 6.2831853) / 6.2831853;
    }
    if (uFill != 0 && uAmount < 1.0 && t >= uAmount) discard;
    fragColor = texture(uTexture, vec2(vUv.x, 1.0 - vUv.y)) * uColor;
}
)";

}  // namespace jl::gl::shaders
