/*
 * Draws the queued lane and path lines over the scene. While the overlay is shown, LateUpdate lets
 * the enabled roads and paths queue their lines in LaneOverlay, then projects the lines through
 * the main camera and draws them as thin rotated quads. The visibility flag lives in LaneOverlay,
 * so switching it off here also stops the queuing.
 */
#include "traffic/traffic_overlay.h"

#include <cmath>

#include "platform/cmdline.h"
#include "platform/draw2d.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "traffic/lane_overlay.h"
#include "traffic/traffic_path.h"
#include "traffic/walk_path.h"

void TrafficOverlay::Reflect(jl::TypeBuilder<TrafficOverlay>& b) {
    b.Field("toggleKey", &TrafficOverlay::toggleKey).Field("lineWidth", &TrafficOverlay::lineWidth);
}
JL_REGISTER(TrafficOverlay)

namespace {

// Projects a world line onto the screen (top-left origin), cut at the camera's near plane.
bool Project(const jl::Camera& cam, jl::Vec3 a, jl::Vec3 b, jl::Vec2& sa, jl::Vec2& sb) {
    const jl::Mat4 view = cam.worldToCameraMatrix();
    const float near = cam.nearClipPlane + 0.01f;
    const float za = jl::TransformPoint(view, a).z, zb = jl::TransformPoint(view, b).z;
    if (za < near && zb < near) return false;
    // At most one end is cut, since two short ends returned above, so za and zb stay valid. With
    // near = 1, za = -1 and zb = 3, a moves (1 + 1) / (3 + 1), half of the way to b.
    if (za < near) a += (b - a) * ((near - za) / (zb - za));
    if (zb < near) b += (a - b) * ((near - zb) / (za - zb));
    const float height = static_cast<float>(jl::Screen::height());
    const jl::Vec3 pa = cam.WorldToScreenPoint(a), pb = cam.WorldToScreenPoint(b);
    sa = {pa.x, height - pa.y};
    sb = {pb.x, height - pb.y};
    return true;
}

}  // namespace

void TrafficOverlay::Start() {
    if (jl::CommandLine::options().lanes) LaneOverlay::SetVisible(true);
}

void TrafficOverlay::Update() {
    if (jl::Input::GetKeyDown(toggleKey)) LaneOverlay::SetVisible(!LaneOverlay::Visible());
}

void TrafficOverlay::LateUpdate() {
    if (!LaneOverlay::Visible()) return;
    for (const WalkPath* road : WalkPath::All())
        if (road->isActiveAndEnabled()) road->DrawLanes();
    for (const PathManager* path : PathManager::All())
        if (path->isActiveAndEnabled()) path->DrawPreview();
    const jl::Camera* cam = jl::Camera::main();
    if (!cam) return;
    for (const LaneOverlay::WorldLine& line : LaneOverlay::Lines()) {
        jl::Vec2 a, b;
        if (!Project(*cam, line.a, line.b, a, b)) continue;
        const jl::Vec2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length < 0.5f) continue;
        jl::QuadDraw q;
        const jl::Vec2 mid = (a + b) * 0.5f;
        // The quad is laid flat around the midpoint before its rotation: from (100, 100) to (100,
        // 300) at width 2 it is 200 by 2 at (0, 199), turned by 90°.
        q.rect = {mid.x - length * 0.5f, mid.y - lineWidth * 0.5f, length, lineWidth};
        q.rotation = std::atan2(d.y, d.x) * jl::kRad2Deg;  // clockwise, as y grows downwards
        q.color = line.colour;
        jl::Draw2D::Quad(q);
    }
}
