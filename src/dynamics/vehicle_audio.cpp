// The engine sound of a vehicle, and the sea flag of the driving scene.
#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/vehicle.h"

using namespace jl;

float VehicleAudio::engineRPM() const {
    return m_vehicle ? m_vehicle->engineRPM() : 0;
}

int VehicleAudio::gear() const {
    return m_vehicle ? m_vehicle->gear() : 0;
}

void VehicleAudio::Start() {
    m_vehicle = GetComponent<VehicleController>();
    if (!engineClip) return;
    // A source of its own, so the vehicle's other sources (horn, doors) keep their clips.
    m_source = gameObject().AddComponent<AudioSource>();
    m_source->clip = engineClip;
    m_source->loop = true;
    m_source->playOnAwake = false;
    // Sets pitch and volume before playback, so the loop does not start with the source's
    // defaults.
    Update();
    m_source->Play();
}

void VehicleAudio::Update() {
    float rev = 0;
    float throttle = 0;
    if (m_vehicle) {
        const float idle = m_vehicle->idleRPM;
        // The floor of 1 keeps the division valid when maxRPM is not above idle.
        const float span = std::max(1.0f, m_vehicle->maxRPM - idle);
        // With idle at 800 and the maximum at 4800, 2800 rpm gives 0.5; anything below idle gives
        // 0.
        rev = Clamp01((std::abs(m_vehicle->engineRPM()) - idle) / span);
        throttle = Clamp01(m_vehicle->throttle());
    }
    m_pitch = Lerp(minPitch, maxPitch, rev);
    // Full throttle at idle reaches 0.6 of the volume range, full revs without throttle 0.4.
    m_volume = Lerp(minVolume, maxVolume, 0.6f * throttle + 0.4f * rev);
    // Without an engine clip there is no source, but pitch and volume are still computed.
    if (m_source) {
        m_source->pitch = m_pitch;
        m_source->volume = m_volume;
    }
}

void VehicleAudio::OnTriggerEnter(Collider& other) {
    // This handler only sets the flag; later contacts do not clear it.
    if (other.CompareTag("Laut")) Laut = true;
}

void VehicleAudio::Reflect(TypeBuilder<VehicleAudio>& b) {
    b.Field("Finish", &VehicleAudio::Finish).Field("Laut", &VehicleAudio::Laut);
    b.Field("engineClip", &VehicleAudio::engineClip);
    b.Field("minPitch", &VehicleAudio::minPitch).Field("maxPitch", &VehicleAudio::maxPitch);
    b.Field("minVolume", &VehicleAudio::minVolume).Field("maxVolume", &VehicleAudio::maxVolume);
}
JL_REGISTER(VehicleAudio)
