/*
 * Populates a road's lanes with pooled cars around the player. The Spawner coroutine makes one
 * dense fill, follows it at once with a first ring pass and then repeats ring passes at intervals.
 * Both kinds of pass go through SpawnCar, which refuses occupied points, takes a car from a random
 * pool and gives it a MovePath cursor and a CarAIController driver. During a pass SpawnCar records
 * its cars in m_placed for Occupied to check; the end of the pass clears the list.
 */
#include "traffic/traffic_manager.h"

#include <cmath>

#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "pooling/object_pool.h"
#include "traffic/car_ai_controller.h"
#include "traffic/move_path.h"

void TrafficManager::Reflect(jl::TypeBuilder<TrafficManager>& b) {
    b.Field("moveSpeed", &TrafficManager::moveSpeed)
        .Field("PoolLabels", &TrafficManager::PoolLabels)
        .Field("player", &TrafficManager::player)
        .Field("spawnPeriod", &TrafficManager::spawnPeriod);
    b.Method("SpawnAwal", &TrafficManager::SpawnAwal)
        .Method("SpawnTraffic", &TrafficManager::SpawnTraffic);
}
JL_REGISTER(TrafficManager)

void TrafficManager::Start() {
    StartCoroutine(Spawner(), "Spawner");
}

jl::Routine TrafficManager::Spawner() {
    player = jl::GameObject::FindWithTag("Player");
    m_player = player;
    SpawnAwal();
    for (;;) {
        SpawnTraffic();
        co_await jl::Seconds(spawnPeriod + jl::Time::deltaTime());
    }
}

// The player found at the start, or (once that vehicle is gone, or if there was none) whichever
// vehicle carries the tag now.
jl::GameObject* TrafficManager::Player() {
    if (!player || !m_player) {
        player = jl::GameObject::FindWithTag("Player");
        m_player = player;
    }
    return player;
}

void TrafficManager::SpawnAwal() {
    if (points.empty()) DrawCurved(true);
    const int n = getPointsTotal(0) - 2;
    // Player() also refreshes the `player` pointer, which the loop below uses directly.
    if (n < 2 || !Player()) return;
    m_filling = true;
    for (int i = 0; i < numberOfWays; ++i) {
        const jl::Vec3 at = player->transform().position();
        for (int j = 1; j <= n - 1; ++j)
            if (jl::Distance(at, points(i, j)) < kInitialRadius && !NearThePlayer(points(i, j)))
                SpawnCar(i, j);
    }
    m_placed.clear();
    m_filling = false;
}

void TrafficManager::SpawnTraffic() {
    if (points.empty()) DrawCurved(true);
    // A closed lane also uses its last path column: a total of 12 lets j run to 10, from where
    // InitStartPosition wraps a forward car to column 1. An open lane stops at 9, since a forward
    // car put at 10 would aim past the last path point.
    const int n = getPointsTotal(0) - 2 + (loopPath ? 1 : 0);
    if (n < 2 || !Player()) return;
    m_filling = true;
    for (int i = 0; i < numberOfWays; ++i) {
        const jl::Vec3 at = player->transform().position();
        for (int j = 1; j <= n - 1; ++j) {
            const float d = jl::Distance(at, points(i, j));
            if (d > kRingInner && d < kRingOuter) SpawnCar(i, j);
        }
    }
    m_placed.clear();
    m_filling = false;
}

bool TrafficManager::NearThePlayer(jl::Vec3 point) {
    const jl::Transform& p = Player()->transform();
    const jl::Vec3 d = point - p.position();
    const float along = std::fabs(jl::Dot(d, p.forward()));
    const float aside = std::fabs(jl::Dot(d, p.right()));
    // A point 40 m ahead and 3 m aside is refused by the corridor test although it is beyond
    // kPlayerClearance; at 6 m aside it is free.
    return jl::Magnitude(d) < kPlayerClearance || (along < kClearAlong && aside < kClearWidth);
}

bool TrafficManager::Occupied(int lane, int column) const {
    const jl::Vec3 point = points(lane, column);
    for (const Placed& p : m_placed)
        if (p.lane == lane && jl::Distance(p.at, point) < kSpawnGap) return true;
    // A car's footprint on its lane: three spheres along the lane, narrow enough to leave the
    // next lane out.
    const jl::Vec3 along = jl::Normalized(points(lane, column + 1) - points(lane, column - 1));
    // Centres at -2.5, 0 and 2.5 m with a radius of 1.5 m overlap, so they cover 8 m of lane
    // without a hole.
    for (const float offset : {-kSpawnGap / 2, 0.0f, kSpawnGap / 2}) {
        jl::Physics::OverlapSphere(point + jl::kUp + along * offset, kVehicleReach, m_touching);
        for (const jl::Collider* c : m_touching) {
            if (c->isTrigger) continue;
            // A collider may sit on a child object, so the tag is read from the object that owns
            // the body.
            const jl::Rigidbody* body = c->attachedRigidbody();
            const jl::GameObject& o = body ? body->gameObject() : c->gameObject();
            if (o.CompareTag("Car") || o.CompareTag("Player")) return true;
        }
    }
    return false;
}

jl::GameObject* TrafficManager::SpawnCar(int lane, int column) {
    const bool onGrid =
        lane >= 0 && lane < points.lanes() && column >= 1 && column < points.columns() - 1;
    // The order matters: Occupied reads the columns on both sides, so the grid check has to come
    // before it.
    if (PoolLabels.empty() || !onGrid || Occupied(lane, column)) return nullptr;
    const std::string& label =
        PoolLabels[jl::Random::Range(0, static_cast<int>(PoolLabels.size()))];
    jl::GameObject* car = KORA::RecyclerManager::Spawn(label, points(lane, column), jl::kIdentity);
    if (!car) return nullptr;
    MovePath* cursor = car->AddComponent<MovePath>();
    CarAIController* driver = car->AddComponent<CarAIController>();
    CarInitialize(driver);
    const bool forward = LaneForward(lane);
    // InitStartPosition reads the grid through walkPath, so the road has to be set first.
    cursor->walkPath = this;
    cursor->InitStartPosition(lane, column, loopPath, forward);
    car->transform().LookAt(points(lane, forward ? column + 1 : column - 1));
    if (m_filling) m_placed.push_back({lane, points(lane, column)});
    return car;
}

void TrafficManager::CarInitialize(CarAIController* carAIController) {
    if (!carAIController) return;
    // The default of 18 gives 16 to 20 m/s; a base of 29 could draw 31 and is held at kMaxSpeed.
    carAIController->moveSpeed =
        jl::Clamp(moveSpeed + jl::Random::Range(-kSpeedSpread, kSpeedSpread), 0.0f, kMaxSpeed);
}
