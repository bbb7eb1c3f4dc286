#include <random>

#include "engine/clock.h"
#include "engine/desktop.h"
#include "platform/time.h"

namespace jl {
namespace {

struct State {
    double time = 0;
    double unscaledTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float fixedDelta = 0.02f;
    float maxDelta = 1.0f / 3.0f;
    float timeScale = 1;
    int frame = 0;
    int steps = 0;
    bool inStep = false;
    double stepTime = 0;  // game time of the physics steps
};

State g_time;
std::mt19937_64 g_rng(1);
uint64_t g_seed = 1;
int g_targetFrameRate = -1;
int g_quality = 2;
bool g_focused = true;
bool g_quit = false;
std::string g_lastUrl;

}  // namespace

void Clock::Reset() { g_time = State{}; }

void Clock::BeginFrame(float unscaledDt) {
    g_time.unscaledDelta = unscaledDt;
    g_time.unscaledTime += unscaledDt;
    g_time.delta = std::min(unscaledDt, g_time.maxDelta) * g_time.timeScale;
    g_time.time += g_time.delta;
    ++g_time.frame;
}

void Clock::BeginStep() {
    g_time.inStep = true;
    ++g_time.steps;
    g_time.stepTime += g_time.fixedDelta;
}

void Clock::EndSteps() { g_time.inStep = false; }
float Clock::frameDelta() { return g_time.delta; }
int Clock::stepCount() { return g_time.steps; }
double Clock::unscaledTimeAsDouble() { return g_time.unscaledTime; }
void Clock::SetFocused(bool focused) { g_focused = focused; }
void Clock::ResetQuit() { g_quit = false; }

float Time::time() { return static_cast<float>(g_time.inStep ? g_time.stepTime : g_time.time); }
double Time::timeAsDouble() { return g_time.inStep ? g_time.stepTime : g_time.time; }
float Time::deltaTime() { return g_time.inStep ? g_time.fixedDelta : g_time.delta; }
float Time::fixedDeltaTime() { return g_time.fixedDelta; }
void Time::SetFixedDeltaTime(float s) { g_time.fixedDelta = s > 0.0001f ? s : 0.0001f; }
float Time::unscaledDeltaTime() { return g_time.unscaledDelta; }
float Time::unscaledTime() { return static_cast<float>(g_time.unscaledTime); }
float Time::timeScale() { return g_time.timeScale; }
void Time::SetTimeScale(float s) { g_time.timeScale = s < 0 ? 0 : s; }
int Time::frameCount() { return g_time.frame; }
bool Time::inFixedTimeStep() { return g_time.inStep; }
float Time::maximumDeltaTime() { return g_time.maxDelta; }
void Time::SetMaximumDeltaTime(float s) { g_time.maxDelta = s; }

void Random::InitState(uint64_t seed) {
    g_seed = seed;
    g_rng.seed(seed);
}
uint64_t Random::seed() { return g_seed; }

float Random::value() {
    // 24 random bits give every float step of 0…1, both ends included.
    return static_cast<float>(g_rng() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(g_rng() % span));
}

int Application::targetFrameRate() { return g_targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { g_targetFrameRate = fps; }
int Application::qualityLevel() { return g_quality; }
void Application::SetQualityLevel(int level) { g_quality = level < 0 ? 0 : (level > 3 ? 3 : level); }
bool Application::isFocused() { return g_focused; }
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
std::string Application::identifier() { return "com.korastudio.jalan"; }
std::string Application::productName() { return "Jalan"; }
std::string Application::version() { return JALAN_VERSION; }

std::string Application::persistentDataPath() {
    const std::string folder = Desktop().DataFolder();
    return folder.empty() ? "./" : folder;
}

void Application::OpenURL(const std::string& url) {
    g_lastUrl = url;
    Desktop().OpenURL(url);
}

const std::string& Application::lastOpenedURL() { return g_lastUrl; }

}  // namespace jl
