// Named profiling zones: where the main thread's time goes, per engine phase, for the benchmark
// mode (jalan --benchmark). A zone is entered with a Scope; time is counted exclusively (a zone
// entered inside another pauses the outer one), so the zones of a frame add up to the frame.
// Off by default: a Scope then costs one test of a flag.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace jl::profile {

enum class Zone { Physics, Scripts, Traffic, Animation, Culling, Drawing, UI, Other, Count };
inline constexpr int kZones = static_cast<int>(Zone::Count);

std::string_view ZoneName(Zone z);

void SetEnabled(bool on);  // also clears the totals
bool Enabled();
// Seconds counted in each zone since SetEnabled(true).
std::array<double, kZones> Totals();

namespace detail {
extern bool g_on;
Zone Enter(Zone z);  // returns the zone it paused
void Leave(Zone paused);
}  // namespace detail

class Scope {
public:
    explicit Scope(Zone z) : m_on(detail::g_on) {
        if (m_on) m_paused = detail::Enter(z);
    }
    ~Scope() {
        if (m_on) detail::Leave(m_paused);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool m_on;
    Zone m_paused = Zone::Other;
};

}  // namespace jl::profile
