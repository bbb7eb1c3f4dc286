/*
 * Runs a fixed cycle of four green windows from one timer. Update advances the timer, asks
 * GreenApproach which window the time falls in and has ShowGreen set the objects of all four
 * approaches. In the gaps between windows nothing is switched, so the last approach keeps its
 * green until the next window opens.
 */
#include "traffic/perempatan.h"

#include "platform/profile.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace {
constexpr float kCycle = 39;  // four 9 s windows with 1 s gaps; the timer restarts here

void Show(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}
}  // namespace

void Perempatan::Reflect(jl::TypeBuilder<Perempatan>& b) {
    b.Field("Lampu1", &Perempatan::Lampu1).Field("Merah1", &Perempatan::Merah1);
    b.Field("Hijau1", &Perempatan::Hijau1).Field("Lampu2", &Perempatan::Lampu2);
    b.Field("Merah2", &Perempatan::Merah2).Field("Hijau2", &Perempatan::Hijau2);
    b.Field("Lampu3", &Perempatan::Lampu3).Field("Merah3", &Perempatan::Merah3);
    b.Field("Hijau3", &Perempatan::Hijau3).Field("Lampu4", &Perempatan::Lampu4);
    b.Field("Merah4", &Perempatan::Merah4).Field("Hijau4", &Perempatan::Hijau4);
    b.Field("timer", &Perempatan::timer);
}
JL_REGISTER(Perempatan)

int Perempatan::GreenApproach(float t) {
    for (int g = 1; g <= 4; ++g) {
        // Windows start at 0, 10, 20 and 30 s and include their start but not their end: 23.5
        // gives approach 3, 29 gives 0.
        const float start = 10.0f * (g - 1);
        if (t >= start && t < start + 9) return g;
    }
    return 0;
}

void Perempatan::Update() {
    const jl::profile::Scope zone(jl::profile::Zone::Traffic);
    timer += jl::Time::deltaTime();
    const float t = timer;
    if (t >= kCycle) {
        timer = 0;  // nothing switches in this frame; the next one starts approach 1 again
        return;
    }
    if (const int g = GreenApproach(t)) ShowGreen(g);
}

void Perempatan::ShowGreen(int approach) {
    jl::GameObject* const lights[4][3] = {{Lampu1, Merah1, Hijau1},
                                          {Lampu2, Merah2, Hijau2},
                                          {Lampu3, Merah3, Hijau3},
                                          {Lampu4, Merah4, Hijau4}};
    // Rewriting all four on each call turns the previous green off without having to remember
    // which it was.
    for (int i = 0; i < 4; ++i) {
        const bool green = i + 1 == approach;
        Show(lights[i][0], !green);
        Show(lights[i][1], !green);
        Show(lights[i][2], green);
    }
}
