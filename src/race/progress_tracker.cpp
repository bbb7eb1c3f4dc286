/*
 * Follows one racer round a course by testing each frame's step against the gates. Update hands
 * the step to Track, which moves the gate and lap counters, then projects the new position onto
 * the path, lets UpdateWrongWay compare the heading with the path there, and stores position and
 * time last. The distance and progress queries read that same projection. Without a valid course,
 * Update does nothing.
 */
#include "race/progress_tracker.h"

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace {

// Seconds a racer must keep heading against (or with) the course before the warning changes.
constexpr float kWrongWayAfter = 1.0f;
constexpr float kRightWayAfter = 0.4f;
// Below this speed the heading, not the motion, says which way the racer faces.
constexpr float kMovingSpeed = 2;
// Further than this from the loop, the last segment is no guide: search the whole loop.
constexpr float kLostDistance = 15;

}  // namespace

Course::Course(RacePath p, std::vector<Gate> g) : path(std::move(p)), gates(std::move(g)) {
    if (!path.valid()) return;
    // Stays parallel to gates, index for index. An invalid path leaves it empty, which is why the
    // queries check valid() before indexing it.
    for (const Gate& gate : gates) gateAlong.push_back(path.Project(gate.position).along);
}

void ProgressTracker::SetCourse(std::shared_ptr<const Course> course) {
    m_course = std::move(course);
    // The next Update then only records a position, so no step begun before the course was set is
    // tested against its gates.
    m_hasLast = false;
}

void ProgressTracker::OnEnable() {
    m_hasLast = false;  // counting starts from where the racer stands now
}

void ProgressTracker::Update() {
    if (!m_course || !m_course->valid()) return;
    const jl::Vec3 position = transform().position();
    const double now = jl::Time::timeAsDouble();
    if (m_hasLast && jl::Distance(position, m_last) <= kJumpDistance)
        Track(m_last, position, m_lastTime, now);
    const bool lost = !m_hasLast || jl::Distance(m_projection.point, position) > kLostDistance;
    m_projection = m_course->path.Project(position, lost ? -1 : m_projection.segment);
    // Must come before m_last is overwritten, because a racer without a body gets its motion from
    // the difference.
    if (m_hasLast) UpdateWrongWay(position, static_cast<float>(now - m_lastTime));
    m_last = position;
    m_lastTime = now;
    m_hasLast = true;
}

void ProgressTracker::Track(jl::Vec3 from, jl::Vec3 to, double fromTime, double toTime) {
    const std::vector<Gate>& gates = m_course->gates;
    const int n = static_cast<int>(gates.size());
    const Gate::Pass pass = gates[nextGate].Cross(from, to);
    if (pass.crossing == Gate::Crossing::Forward) {
        const bool finishLine = nextGate == 0;
        ++gatesPassed;
        nextGate = (nextGate + 1) % n;
        missedGate = false;
        // With 3 gates the first finish line crossing gives 0 / 3 = 0 and the fourth gate in order
        // gives 3 / 3 = 1: the crossing that opens the first lap completes none.
        const int laps = (gatesPassed - 1) / n;
        if (finishLine && gatesPassed > 1 && laps > lapsCompleted) {
            lapsCompleted = laps;
            // A step from 10.00 to 10.02 s with fraction 0.25 ends the lap at 10.005 s.
            lastLapTime = fromTime + (toTime - fromTime) * pass.fraction;
        }
        return;
    }
    if (gatesPassed > 0) {
        // Adding n keeps the index from going negative: with 4 gates and nextGate 0 it is 3.
        const int last = (nextGate + n - 1) % n;
        if (gates[last].Cross(from, to).crossing == Gate::Crossing::Backward) {
            --gatesPassed;
            nextGate = last;
            return;
        }
    }
    // No counter moves here; the flag stays up until nextGate is crossed forward.
    for (int i = 0; i < n; ++i)
        if (i != nextGate && gates[i].Cross(from, to).crossing == Gate::Crossing::Forward)
            missedGate = true;
}

void ProgressTracker::UpdateWrongWay(jl::Vec3 position, float dt) {
    if (dt <= 0) return;
    const auto* body = GetComponent<jl::Rigidbody>();
    jl::Vec3 motion = body ? body->velocity() : (position - m_last) / dt;
    motion.y = 0;
    // A car rolling backwards faster than kMovingSpeed is judged by where it goes, not by where
    // its nose points.
    jl::Vec3 facing = jl::Magnitude(motion) > kMovingSpeed ? motion : transform().forward();
    facing = jl::Normalized(jl::Vec3(facing.x, 0, facing.z));
    const float along = jl::Dot(facing, m_projection.tangent);
    // Between -0.3 and 0.3, roughly across the course, neither timer moves and the warning stays
    // as it is, so it does not flicker in a spin.
    if (along < -0.3f) {
        m_wrongTimer += dt;
        m_rightTimer = 0;
    } else if (along > 0.3f) {
        m_rightTimer += dt;
        m_wrongTimer = 0;
    }
    if (m_wrongTimer > kWrongWayAfter) wrongWay = true;
    if (m_rightTimer > kRightWayAfter) wrongWay = false;
}

float ProgressTracker::DistanceToNextGate() const {
    if (!m_course || !m_course->valid()) return 0;
    return m_course->path.Ahead(m_projection.along, m_course->gateAlong[nextGate]);
}

double ProgressTracker::Progress() const {
    if (!m_course || !m_course->valid()) return gatesPassed;
    const int n = static_cast<int>(m_course->gates.size());
    const float from = m_course->gateAlong[(nextGate + n - 1) % n];
    float span = m_course->path.Ahead(from, m_course->gateAlong[nextGate]);
    // With a single gate, both ends of the span are the same place, so the whole loop is used.
    if (span <= 0) span = m_course->path.length();
    // With 4 gates passed, a span of 200 and 50 still to go, this is 4 + (1 - 0.25) = 4.75.
    return gatesPassed + jl::Clamp01(1 - DistanceToNextGate() / span);
}

void ProgressTracker::Reflect(jl::TypeBuilder<ProgressTracker>& b) {
    b.Field("nextGate", &ProgressTracker::nextGate)
        .Field("gatesPassed", &ProgressTracker::gatesPassed)
        .Field("lapsCompleted", &ProgressTracker::lapsCompleted)
        .Field("wrongWay", &ProgressTracker::wrongWay)
        .Field("missedGate", &ProgressTracker::missedGate);
}
JL_REGISTER(ProgressTracker)
