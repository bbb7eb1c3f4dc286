/*
 * Collects world-space lines for one frame in a static list; whichever of Line and Lines comes
 * first in a new frame empties it, so no separate reset call is needed.
 */
#include "traffic/lane_overlay.h"

#include "platform/time.h"

namespace {

bool g_visible = false;
std::vector<LaneOverlay::WorldLine> g_lines;
int g_frame = -1;  // frame whose lines g_lines holds

void BeginFrameIfNew() {
    if (g_frame == jl::Time::frameCount()) return;
    g_frame = jl::Time::frameCount();
    g_lines.clear();
}

}  // namespace

bool LaneOverlay::Visible() {
    return g_visible;
}

void LaneOverlay::SetVisible(bool visible) {
    g_visible = visible;
    // Otherwise lines queued earlier in this frame would still be returned by Lines.
    if (!visible) g_lines.clear();
}

void LaneOverlay::Line(jl::Vec3 a, jl::Vec3 b, jl::Color colour) {
    if (!g_visible) return;
    BeginFrameIfNew();
    g_lines.push_back({a, b, colour});
}

const std::vector<LaneOverlay::WorldLine>& LaneOverlay::Lines() {
    BeginFrameIfNew();
    return g_lines;
}
