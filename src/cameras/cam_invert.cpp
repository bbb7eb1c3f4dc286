#include "cameras/cam_invert.h"

void CamInvert::Reflect(jl::TypeBuilder<CamInvert>&) {}
JL_REGISTER(CamInvert)

void CamInvert::OnEnable() {
    cam = GetComponent<jl::Camera>();
    if (!cam) return;
    cam->onPreCull = [](jl::Camera& c) {
        // From the camera's own settings each frame, so a changed field of view or window size
        // is mirrored too.
        c.ResetWorldToCameraMatrix();
        c.ResetProjectionMatrix();
        c.SetProjectionMatrix(c.projectionMatrix() * jl::ScaleMatrix({-1, 1, 1}));
    };
    cam->onPreRender = [](jl::Camera&) { jl::RenderSettings::invertCulling = true; };
    cam->onPostRender = [](jl::Camera&) { jl::RenderSettings::invertCulling = false; };
}

void CamInvert::OnDisable() {
    if (!cam) return;
    cam->onPreCull = cam->onPreRender = cam->onPostRender = nullptr;
    cam->ResetProjectionMatrix();
}
