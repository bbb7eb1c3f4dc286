/*
 * Adds up the seconds spent in each Zone, charging one current zone at a time. Enter switches zone
 * and returns the one it paused, which the caller hands back to Leave. Time in a nested zone is
 * thus left out of the outer one.
 */
#include "platform/profile.h"

#include <chrono>

namespace jl::profile {
namespace {

using Clock = std::chrono::steady_clock;

std::array<double, kZones> g_totals{};
Zone g_current = Zone::Other;
Clock::time_point g_since;

// The time since the last change goes to the zone that was running.
void Charge(Clock::time_point now) {
    g_totals[static_cast<int>(g_current)] += std::chrono::duration<double>(now - g_since).count();
    g_since = now;
}

}  // namespace

bool detail::g_on = false;

std::string_view ZoneName(Zone z) {
    switch (z) {
        case Zone::Physics: return "physics";
        case Zone::Scripts: return "scripts";
        case Zone::Traffic: return "traffic";
        case Zone::Animation: return "animation";
        case Zone::Culling: return "culling";
        case Zone::Drawing: return "drawing";
        case Zone::UI: return "UI";
        case Zone::Other: return "other";
        case Zone::Count: break;
    }
    return "?";
}

void SetEnabled(bool on) {
    // Switching off clears the totals too, so read Totals() first.
    g_totals = {};
    g_current = Zone::Other;
    g_since = Clock::now();
    detail::g_on = on;
}

bool Enabled() { return detail::g_on; }

std::array<double, kZones> Totals() {
    // Charges the unfinished stretch, so the totals run up to this call.
    if (detail::g_on) Charge(Clock::now());
    return g_totals;
}

Zone detail::Enter(Zone z) {
    Charge(Clock::now());
    const Zone paused = g_current;
    g_current = z;
    return paused;
}

void detail::Leave(Zone paused) {
    Charge(Clock::now());
    g_current = paused;
}

}  // namespace jl::profile
