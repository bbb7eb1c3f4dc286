/*
 * Runs a race between the player's car and one computer-driven opponent. Start builds the course,
 * fits both cars with tracking and timing parts and launches Countdown, which ends by calling Go.
 * Update meanwhile acts on the state: it holds the cars before the start, ranks them during the
 * race and calls Finish once the player's tracker has counted enough laps. Both cars share one
 * Course, so their gate counts and distances can be compared directly. If Start finds no player or
 * no usable course, it disables the component and no countdown begins.
 */
#include "race/race_controller.h"

#include <string>

#include "input/car_input.h"
#include "platform/audio.h"
#include "platform/cmdline.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "platform/vehicle.h"
#include "race/lap_statistics.h"
#include "race/progress_tracker.h"
#include "race/race_driver.h"
#include "scene/game_manager.h"
#include "scene/keuangan.h"
#include "scene/race_switches.h"
#include "settings/settings.h"

namespace {

// Where the opponent stands when the scene names no second spawn point: beside the player.
constexpr float kBesideDistance = 4;

// Reuses a component the car already carries, so that a second one does not work alongside it.
template <class T>
T* Ensure(jl::GameObject& o) {
    if (T* c = o.GetComponent<T>()) return c;
    return o.AddComponent<T>();
}

void SetInputEnabled(jl::GameObject* car, bool on) {
    if (auto* input = car ? car->GetComponent<CarInput>() : nullptr) input->SetEnabled(on);
}

std::string BodyMaterial(int carId) {
    return "vehicles/materials/Body" + std::to_string(carId);
}

// The opponent's own paint on the body material of its vehicle number (which carries the
// player's livery), so the two cars are told apart at a glance.
void Paint(jl::GameObject& car, int carId, jl::Color color) {
    for (jl::Renderer* r : car.GetComponentsInChildren<jl::Renderer>(true)) {
        const jl::Material* shared = r->sharedMaterial();
        // Matching goes by material path, so renderers that use another material keep their look.
        if (!shared || shared->path() != BodyMaterial(carId)) continue;
        jl::Material* own = r->material();
        own->color = color;
        own->mainTexture = nullptr;
    }
}

jl::Color LeastLike(jl::Color look, const std::vector<jl::Color>& choices) {
    jl::Color best = choices.empty() ? jl::Color(1) : choices.front();
    float farthest = -1;
    for (const jl::Color& c : choices) {
        const float d = jl::Distance(jl::Vec3(c), jl::Vec3(look));
        if (d > farthest) {
            farthest = d;
            best = c;
        }
    }
    return best;
}

}  // namespace

// What the body of a car looks like: its paint colour times the average of its livery picture.
jl::Color RaceController::BodyColour(const jl::GameObject& car, int carId) {
    for (const jl::Renderer* r : car.GetComponentsInChildren<jl::Renderer>(true)) {
        const jl::Material* m = r->sharedMaterial();
        if (!m || m->path() != BodyMaterial(carId)) continue;
        jl::Color average(1);
        const jl::Texture* t = m->mainTexture;
        if (t && !t->pixels.empty()) {
            jl::Vec3 sum(0);
            // The step is a multiple of 4, so each sample begins on a pixel's first channel: it
            // takes every 97th pixel.
            const size_t step = 4 * 97;  // a sample of the pixels is plenty
            size_t n = 0;
            for (size_t i = 0; i + 3 < t->pixels.size(); i += step, ++n)
                sum += jl::Vec3(t->pixels[i], t->pixels[i + 1], t->pixels[i + 2]) / 255.0f;
            if (n) average = jl::Color(sum / static_cast<float>(n), 1);
        }
        return m->color * average;
    }
    return jl::Color(1);
}

void RaceController::Start() {
    jl::GameObject* controller = jl::GameObject::FindWithTag("GameController");
    const GameManager* gm = controller ? controller->GetComponent<GameManager>() : nullptr;
    if (!gm || !gm->player) {
        jl::LogError("race: the scene has no GameManager with a player vehicle; no race");
        SetEnabled(false);
        return;
    }
    m_player = gm->player;
    RacePath path = gm->pathContainer ? RacePath::FromChildren(*gm->pathContainer) : RacePath();
    std::vector<Gate> gates = CollectGates(finishLine, checkpoints);
    if (!path.valid() || gates.empty()) {
        jl::LogError("race: the race path has {} nodes and the course {} gates; no race, the "
                     "car drives freely",
                     path.size(), gates.size());
        // Go, which normally switches the player's input on, will not run without a race, so it
        // happens here.
        SetInputEnabled(m_player, true);
        SetEnabled(false);
        return;
    }
    // Must exist before Equip and CreateOpponent, which hand it to the trackers and the opponent's
    // driver. The path and gates are moved from here on.
    m_course = std::make_shared<Course>(std::move(path), std::move(gates));
    Equip(*m_player, true);
    m_opponent = CreateOpponent(*gm);
    if (m_opponent) Equip(*m_opponent, false);
    StartCoroutine(Countdown());
}

jl::GameObject* RaceController::CreateOpponent(const GameManager& gm) {
    const int carId = jl::Prefs::GetInt(std::string(settings::kCarId));
    // A number outside the list and an empty slot in it both end as a null model, and the race
    // goes on without an opponent.
    const bool known = carId >= 0 && carId < static_cast<int>(gm.Vehicle.size());
    const jl::Prefab* model = known ? gm.Vehicle[carId] : nullptr;
    if (!model) {
        jl::LogError("race: no vehicle template for CarID {}; the player races alone", carId);
        return nullptr;
    }
    const jl::Transform& p = m_player->transform();
    const jl::Vec3 at = gm.Spawnpoint2 ? gm.Spawnpoint2->position()
                                       : p.position() + p.right() * kBesideDistance;
    const jl::Quat facing = gm.Spawnpoint2 ? gm.Spawnpoint2->rotation() : p.rotation();
    jl::GameObject* car = jl::Instantiate(*model, at, facing);
    // At once, before anything looks for the player by its tag.
    car->SetTag("Opponent");
    car->SetName("Opponent");
    // The opponent is built from the same template list as the player's vehicles; an input
    // component left on it could steer it from the player's controls.
    if (auto* input = car->GetComponent<CarInput>()) jl::Destroy(input);
    Paint(*car, carId, LeastLike(BodyColour(*m_player, carId), opponentColors));
    m_opponentDriver = car->AddComponent<RaceDriver>();
    m_opponentDriver->skill = opponentSkill;
    m_opponentDriver->passOffset = passOffset;
    m_opponentDriver->avoid = m_player;
    m_opponentDriver->SetCourse(m_course);
    // Off until Go, so the driver does not work against Hold during the countdown.
    m_opponentDriver->SetEnabled(false);
    return car;
}

// The race parts of a car, switched on by its CarManager when it starts.
void RaceController::Equip(jl::GameObject& car, bool isPlayer) {
    auto* tracker = Ensure<ProgressTracker>(car);
    tracker->SetCourse(m_course);
    tracker->SetEnabled(false);
    auto* stats = Ensure<LapStatistics>(car);
    // Only the player's laps may write the track's record; the opponent's are timed but not
    // stored.
    stats->keepsRecord = isPlayer;
    stats->SetEnabled(false);
    Ensure<CarManager>(car);
    (isPlayer ? m_playerProgress : m_opponentProgress) = tracker;
    (isPlayer ? m_playerStats : m_opponentStats) = stats;
}

jl::Routine RaceController::Countdown() {
    state = RaceState::Grid;
    co_await jl::Seconds(startDelay);
    state = RaceState::Countdown;
    // With the default times, Go runs about 1.2 + 3 * 1 = 4.2 seconds after Start. The loop leaves
    // countdown at 0, the value that stands for "GO".
    for (countdown = 3; countdown > 0; --countdown) co_await jl::Seconds(countdownStep);
    Go();
}

void RaceController::Go() {
    state = RaceState::Racing;
    // One time for both cars, so that their first laps start at the same instant.
    const double now = jl::Time::timeAsDouble();
    for (jl::GameObject* car : {m_player, m_opponent}) {
        if (!car) continue;
        // Hold has been pressing both brakes each frame. It stops running once the state is
        // Racing, so they have to be released here.
        if (auto* v = car->GetComponent<VehicleController>()) v->brakeInput = v->handbrakeInput = 0;
    }
    SetInputEnabled(m_player, true);
    if (m_playerStats) m_playerStats->Begin(now);
    if (m_opponentStats) m_opponentStats->Begin(now);
    if (m_opponentDriver) m_opponentDriver->SetEnabled(true);
    if (m_opponent)
        if (auto* audio = m_opponent->GetComponent<VehicleAudio>(); audio && audio->source())
            audio->source()->spatialBlend = 1;  // heard where it is, not in the player's ears
    // The player's own driver is added only now, so it cannot act during the countdown. It avoids
    // the opponent just as the opponent avoids the player.
    if (jl::CommandLine::options().autopilot) {
        auto* pilot = Ensure<RaceDriver>(*m_player);
        pilot->throughGameInput = true;
        pilot->skill = 1;
        pilot->avoid = m_opponent;
        pilot->SetCourse(m_course);
    }
}

// Update repeats this every frame for as long as a car is held, so that inputs written in between
// do not last. A null car, or one without a VehicleController, is passed over.
void RaceController::Hold(jl::GameObject* car) const {
    auto* v = car ? car->GetComponent<VehicleController>() : nullptr;
    if (!v) return;
    v->throttleInput = 0;
    v->brakeInput = 1;
    v->handbrakeInput = 1;
}

void RaceController::Update() {
    // Runs ahead of the switch so that an opponent finishing in the same frame as the player is
    // already recorded when Finish compares the times. The time is taken once, because
    // opponentFinished() is true as soon as it is above 0.
    if (m_opponentProgress && !opponentFinished() && m_opponentProgress->lapsCompleted >= laps)
        m_opponentFinishTime = m_opponentProgress->lastLapTime;
    switch (state) {
        case RaceState::Grid:
        case RaceState::Countdown:
            Hold(m_player);
            Hold(m_opponent);
            break;
        case RaceState::Racing:
            Rank();
            if (m_playerProgress && m_playerProgress->lapsCompleted >= laps) Finish();
            break;
        case RaceState::Finished:
            // Only the player is held; the opponent's driver stays on and can still complete its
            // laps.
            Hold(m_player);
            break;
    }
}

void RaceController::Rank() {
    if (!m_playerProgress || !m_opponentProgress) {
        playerRank = 1;
        return;
    }
    const ProgressTracker& me = *m_playerProgress;
    const ProgressTracker& other = *m_opponentProgress;
    bool behind;
    // The player is still racing whenever this runs, so a finished opponent is ahead whatever the
    // counts say. Otherwise more gates win, and on equal gates the shorter distance: 40 against
    // the player's 55 puts the player second. Equal distances leave the player first.
    if (opponentFinished())
        behind = true;
    else if (other.gatesPassed != me.gatesPassed)
        behind = other.gatesPassed > me.gatesPassed;
    else
        behind = other.DistanceToNextGate() < me.DistanceToNextGate();
    playerRank = behind ? 2 : 1;
}

void RaceController::Finish() {
    // Update calls Finish only while Racing, so changing the state here keeps the prize from being
    // paid again next frame.
    state = RaceState::Finished;
    const double finished = m_playerProgress->lastLapTime;
    // Compares interpolated crossing times, so two finishes within one frame are still told apart:
    // an opponent at 95.412 beats a player at 95.418. An exact tie goes to the opponent.
    finishRank = opponentFinished() && m_opponentFinishTime <= finished ? 2 : 1;
    playerRank = finishRank;
    // Freezes the player's lap count and last lap time at their finishing values.
    m_playerProgress->SetEnabled(false);
    SetInputEnabled(m_player, false);
    // An autopilot left on would keep driving against Hold.
    if (auto* pilot = m_player->GetComponent<RaceDriver>()) pilot->SetEnabled(false);
    if (auto* audio = m_player->GetComponent<VehicleAudio>()) audio->Finish = true;
    if (finishRank != 1) return;
    Keuangan::AddCurrency(kWinPrize);
    jl::LogInfo("you win ");
    paid = true;
}

int RaceController::currentLap() const {
    const int done = m_playerProgress ? m_playerProgress->lapsCompleted : 0;
    // After the last of 3 laps done + 1 would be 4, so the clamp keeps it at 3.
    return jl::Clamp(done + 1, 1, laps);
}

// Registers the settings and scene references only; the state, ranks and paid flag are worked out
// as the race runs.
void RaceController::Reflect(jl::TypeBuilder<RaceController>& b) {
    b.Field("laps", &RaceController::laps)
        .Field("opponentSkill", &RaceController::opponentSkill)
        .Field("passOffset", &RaceController::passOffset)
        .Field("startDelay", &RaceController::startDelay)
        .Field("countdownStep", &RaceController::countdownStep)
        .Field("opponentColors", &RaceController::opponentColors)
        .Field("finishLine", &RaceController::finishLine)
        .Field("checkpoints", &RaceController::checkpoints);
}
JL_REGISTER(RaceController)
