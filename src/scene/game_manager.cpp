// GameManager: start-up, the per-frame loop, fades and the small HUD handlers.
#include "scene/game_manager.h"

#include "input/car_input.h"
#include "jobs/kapal_manager.h"
#include "jobs/penumpang_manager.h"
#include "jobs/pickup_manager.h"
#include "platform/adverts.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/scenes.h"
#include "platform/time.h"
#include "scene/config.h"
#include "scene/interstitial.h"
#include "scene/keuangan.h"
#include "scene/vehicle_holders.h"
#include "settings/settings.h"
#include "world/waypoint.h"

// The state the lamps fall back to: when the brake, the high beam or the reversing lamp is let go,
// its handler picks the material from this flag instead of remembering what the lamp showed
// before. TombolLampuUtama writes it together with isShowing.
bool GameManager::LampuOn = false;

namespace {

// Scene references may be left unset, so the callers pass them straight in and a null one is
// skipped.
void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

// Whether the object and every parent above it is switched on. Objects of the scene that are
// activated after the controller still read inactive in the hierarchy, so this walks the flags.
bool ActiveSelfUpwards(const jl::Transform& t) {
    // Starts at t itself, so a switched-off object fails even when all its parents are on; the
    // root has no parent and ends the walk.
    for (const jl::Transform* p = &t; p; p = p->parent())
        if (!p->gameObject().activeSelf()) return false;
    return true;
}

// Depth first, each child before its own children, in sibling order. The root t is not added, so a
// container used only for grouping does not become an entry.
void AppendActiveSubtree(jl::Transform& t, std::vector<jl::Transform*>& out) {
    for (int i = 0; i < t.childCount(); ++i) {
        jl::Transform* child = t.GetChild(i);
        if (!child->gameObject().activeSelf()) continue;  // and its whole subtree
        out.push_back(child);
        AppendActiveSubtree(*child, out);
    }
}

}  // namespace

// --- start-up -----------------------------------------------------------------------------------

void GameManager::Awake() {
    // The choices from the settings store go in before the vehicle exists. The vehicle's
    // components are not read here: that waits for Start, which finds the vehicle by tag.
    jl::Application::SetTargetFrameRate(60);
    PilihKemudi();
    PilihGraphic();
    PilihTraffic();
    const GameType gameType = settings::Game();
    // The race objects are only ever switched on here, so a scene that authors them active shows
    // them in the other game types too.
    if (gameType == GameType::SinglePlayer) {
        SetActive(RaceManager, true);
        SetActive(RaceUI, true);
    }
    // Other game types get no vehicle from this controller; Start then works with whatever object
    // carries the "Player" tag.
    if (gameType == GameType::FreePractice || gameType == GameType::SinglePlayer) CreatePlayer();
    // CreatePlayer can leave player null, hence the test. In SinglePlayer the vehicle is created
    // but its CarInput is left as the template has it; this code does not enable it.
    if (gameType == GameType::FreePractice && player)
        if (auto* input = player->GetComponent<CarInput>()) input->SetEnabled(true);
    CollectTeleportPoints();
}

// Makes the vehicle from the template that the stored CarID selects. On a bad id it logs, returns
// and leaves player as it was, and the scene goes on without a new vehicle.
void GameManager::CreatePlayer() {
    const int carId = jl::Prefs::GetInt(std::string(settings::kCarId));
    // The order matters: both range tests must pass before the vector is indexed. With three
    // templates, ids 0 to 2 get as far as the null test, while -1 and 3 stop earlier. The cast
    // keeps the comparison signed.
    if (carId < 0 || carId >= static_cast<int>(Vehicle.size()) || !Vehicle[carId]) {
        jl::LogError("no vehicle template for CarID {} ({} templates); no vehicle created", carId,
                     Vehicle.size());
        return;
    }
    // Without a spawn point the vehicle appears at the world origin, unrotated.
    const jl::Vec3 position = Spawnpoint1 ? Spawnpoint1->position() : jl::Vec3(0);
    const jl::Quat rotation = Spawnpoint1 ? Spawnpoint1->rotation() : jl::kIdentity;
    player = jl::Instantiate(*Vehicle[carId], position, rotation);
}

// Appends without clearing, so a second call would list every point twice; Awake calls it once.
// Points switched on after that are not picked up.
void GameManager::CollectTeleportPoints() {
    // A parent that is off, or lies under something that is off, yields no points at all, even if
    // its children are flagged active.
    if (!TeleportParent || !ActiveSelfUpwards(*TeleportParent)) return;
    AppendActiveSubtree(*TeleportParent, teleportPositions);
}

// Any other value leaves the controls, the quality level and the traffic groups as they are.
void GameManager::PilihKemudi() {
    const ControlScheme scheme = settings::Scheme();
    if (scheme == ControlScheme::Other) return;
    // Both groups are written from the one scheme, so exactly one of them ends up on, whatever the
    // scene was authored with.
    SetActive(KontrolTombol, scheme == ControlScheme::Tombol);
    SetActive(KontrolSetir, scheme == ControlScheme::Setir);
}

// Maps the stored level to an engine quality index through a table.
void GameManager::PilihGraphic() {
    // Indexed by the value of Level, so the entries must stay in the enum's order. The engine
    // indices are not consecutive: Medium gives 2, not 1.
    constexpr int kQuality[] = {0, 2, 3};  // Low, Medium, High
    const Level level = settings::Graphics();
    // Other must be ruled out before the lookup, since the table has no entry for it.
    if (level != Level::Other) jl::Application::SetQualityLevel(kQuality[static_cast<int>(level)]);
}

// Switches on the one group that matches the level and never switches the others off, so this
// relies on the scene authoring all three groups inactive.
void GameManager::PilihTraffic() {
    // Same order as the Level enum, as in PilihGraphic; reordering either one would bring up the
    // wrong traffic.
    jl::GameObject* groups[] = {TrafficLow, TrafficMedium, TrafficHight};
    const Level level = settings::TrafficLevel();
    if (level != Level::Other) SetActive(groups[static_cast<int>(level)], true);
}

// Runs after Awake, so a vehicle made by CreatePlayer already exists and can be found by its tag.
void GameManager::Start() {
    jl::Adverts::LoadInterstitial(Config::Interstitial);
    jl::Adverts::LoadRewardedVideo(Config::VideoRewarded);
    // The lambda holds this, so the registration must not outlive the controller. The returned id
    // is kept so that OnDestroy can undo it.
    m_advertHandler = jl::Adverts::AddRewardedVideoEventHandler(
        [this](const std::string& name, const std::string& msg) {
            onRewardedVideoEvent(name, msg);
        });
    // Taken before any handler recolours the icon; this colour then serves as "off" for the
    // parking, headlight and high-beam icons as well as both indicators. Read after a blink had
    // started, it could be yellow.
    if (IndRetingKiri) originalColor = IndRetingKiri->color;
    StartCoroutine(ScreenFadeOut(0.5f));
    // Replaces the pointer from CreatePlayer and also finds a vehicle that was not created here.
    // When nothing has the tag, player becomes null and no parts are taken.
    player = jl::GameObject::FindWithTag("Player");
    if (player) TakeVehicleParts();
}

// Copies the vehicle's component and part pointers into this controller, so the HUD handlers and
// job steps need no lookup of their own. Must only be called with player set. A missing component
// leaves its pointer null, which switches off the matching step in Update.
void GameManager::TakeVehicleParts() {
    m_vehicle = player->GetComponent<VehicleController>();
    vehicleAudio = player->GetComponent<VehicleAudio>();
    vehicleLamp = player->GetComponent<VehicleLamp>();
    vehicleDoors = player->GetComponent<VehicleDoors>();
    vehicleWiper = player->GetComponent<VehicleWiper>();
    kapalManager = player->GetComponent<KapalManager>();
    penumpangManager = player->GetComponent<PenumpangManager>();
    pickupManager = player->GetComponent<PickupManager>();
    // The wiper objects come from the holder, but their animators are looked up here once;
    // TombolWiper later just enables or disables them.
    if (vehicleWiper) {
        WiperKiri = vehicleWiper->WiperKiri;
        WiperKanan = vehicleWiper->WiperKanan;
        SuaraWiper = vehicleWiper->SuaraWiper;
        animWiperKiri = WiperKiri ? WiperKiri->GetComponent<jl::Animator>() : nullptr;
        animWiperKanan = WiperKanan ? WiperKanan->GetComponent<jl::Animator>() : nullptr;
    }
    // Only the hinges are copied; the door flags keep their defaults, closed and not commanded
    // open, which matches a vehicle that starts with its doors shut.
    if (vehicleDoors) {
        PintuKiri = vehicleDoors->PintuKiri;
        PintuDouble1 = vehicleDoors->PintuDouble1;
        PintuDouble2 = vehicleDoors->PintuDouble2;
        PintuKanan = vehicleDoors->PintuKanan;
        PintuAtas = vehicleDoors->PintuAtas;
        PintuBawah = vehicleDoors->PintuBawah;
        // The pose the vehicle arrives with is taken as the closed one and as the first target, so
        // DoorStep moves nothing until a door is commanded. A missing hinge gets the identity,
        // which is never applied to anything.
        auto pose = [](const jl::Transform* t) { return t ? t->localRotation() : jl::kIdentity; };
        Rotasi_Pintu_Kiri = pose(PintuKiri);
        Rotasi_Pintu_Double1 = pose(PintuDouble1);
        Rotasi_Pintu_Double2 = pose(PintuDouble2);
        Rotasi_Pintu_Kanan = pose(PintuKanan);
        Rotasi_Pintu_Atas = pose(PintuAtas);
        Rotasi_Pintu_Bawah = pose(PintuBawah);
    }
    // Lamp surfaces and the materials they switch between both come from the vehicle, so each
    // vehicle can bring its own look. Without this component the fields stay as the scene set
    // them.
    if (vehicleLamp) {
        const VehicleLamp& l = *vehicleLamp;
        LampuNyalaDepan = l.LampuNyalaDepan;
        LampuNyalaBelakang = l.LampuNyalaBelakang;
        LampuJauh = l.LampuJauh;
        Reting = l.Reting;
        LampuDepan = l.LampuDepan;
        LampuBelakang = l.LampuBelakang;
        LampuRetingKiri = l.LampuRetingKiri;
        LampuRetingKanan = l.LampuRetingKanan;
        LampuBelakangG = l.LampuBelakangG;
        LampuRetingKiriG = l.LampuRetingKiriG;
        LampuRetingKananG = l.LampuRetingKananG;
        StroboLamp = l.StroboLamp;
        StroboList = l.StroboList;
        LampuMati = l.LampuMati;
        LampuKuning = l.LampuKuning;
        LampuPutih = l.LampuPutih;
        LampuMerah = l.LampuMerah;
        LampuStroboOff = l.LampuStroboOff;
        LampuStroboOn = l.LampuStroboOn;
    }
}

void GameManager::OnDestroy() {
    // Waits for a delivery in progress, so the plugin's thread never reaches a gone controller.
    if (m_advertHandler) jl::Adverts::RemoveRewardedVideoEventHandler(m_advertHandler);
    // Zero stands for "not registered", which is also the value when Start never ran.
    m_advertHandler = 0;
}

// --- the loop -----------------------------------------------------------------------------------

void GameManager::Update() {
    // Fetched every frame, before the text is written, so a change of the balance made elsewhere
    // shows up without anyone notifying the HUD.
    Keuangan::LoadCurrency();
    if (Uang) Uang->text = FormatN0(Keuangan::currency);
    // Runs each frame, not just on a button press, because the hinges ease towards their targets
    // over many frames.
    if (vehicleDoors) DoorStep();
    // Written between physics steps, the vehicle holds it through the next frame's steps
    // whatever the input routing writes in them.
    if (RemStatus && m_vehicle) m_vehicle->handbrakeInput = 1;
    // Each job step writes Tanda and Barang, so the ferry's objects win over the passengers'
    // and theirs over the cargo's.
    if (pickupManager) CargoStep();
    // Must stay between the cargo and the ferry step: each step overwrites Tanda and Barang only
    // while its own zone is active, and the last writer wins.
    if (penumpangManager) PassengerStep();
    if (kapalManager) FerryStep();
    // The finish and sea flags live on the VehicleAudio component, so a vehicle without one can
    // neither finish nor fail here.
    if (vehicleAudio) EndOfDrive();
    // The advert plugin's thread sets these flags and this loop consumes them, which keeps the
    // scene work on the loop's side. The exchange reads and clears in one atomic step; with a
    // separate read and write, an event landing between the two would be wiped. Several events
    // before one frame count as one.
    if (rewarded.exchange(false)) TeleportMove();
    if (reload.exchange(false)) jl::Adverts::LoadRewardedVideo(Config::VideoRewarded);
}

// The finish panel, or the failed panel and the way back to the menu after the sea.
void GameManager::EndOfDrive() {
    Finish = vehicleAudio->Finish;
    // Repeated every frame while the flag is up, so the panels are forced back if something else
    // toggles them.
    if (Finish) {
        SetActive(PanelKontrol, false);
        SetActive(PanelFinish, true);
        SetActive(PanelTopMenu, false);
    }
    // Laut still holds last frame's value here. It must be saved before the next line overwrites
    // it, or the change from false to true could not be seen.
    const bool sawSea = Laut;
    Laut = vehicleAudio->Laut;
    if (Laut) {
        SetActive(PanelKontrol, false);
        SetActive(PanelFailed, true);
        // Only on the frame the flag rises. Without this test every frame in the sea would start
        // another fade, each one resetting the cover to clear and loading the menu at its end.
        if (!sawSea) StartCoroutine(ScreenFadeIn(0.5f, "Menu"));
    }
}

// --- fades and HUD handlers ---------------------------------------------------------------------

// The overlay's colour keeps its authored red, green and blue; w, its alpha, is the cover.
jl::Routine GameManager::ScreenFadeOut(float speed) {
    // Starts fully covered and clears the view at speed alpha units per second; without an overlay
    // there is nothing to do.
    if (!screenFade) co_return;
    jl::Color c = screenFade->color;
    if (c.w > 0) co_return;  // authored covered: leave it as it is
    c.w = 1;
    screenFade->color = c;
    // At speed 0.5 and 60 frames a second alpha drops by about 0.0083 a frame, so clearing takes
    // about two seconds. The last step may take it slightly below zero.
    while (c.w > 0) {
        c.w -= jl::Time::deltaTime() * speed;
        screenFade->color = c;
        co_await jl::NextFrame();
    }
}

// Covers the view, then loads the scene. The name is taken by value because the coroutine still
// needs it many frames after the caller's string is gone.
jl::Routine GameManager::ScreenFadeIn(float speed, std::string scene) {
    // The change of scene must happen even without an overlay, so it is loaded at once.
    if (!screenFade) {
        jl::SceneManager::LoadScene(scene);
        co_return;
    }
    jl::Color c = screenFade->color;
    // Restarts from clear, whatever an unfinished ScreenFadeOut had left.
    c.w = 0;
    screenFade->color = c;
    while (c.w < 1) {
        c.w += jl::Time::deltaTime() * speed;
        screenFade->color = c;
        co_await jl::NextFrame();
        // Tested after the wait, so the fully covered colour has been set for a frame before
        // loading begins. The loop condition then fails, so one fade loads the scene once.
        if (c.w >= 1) jl::SceneManager::LoadScene(scene);
    }
}

// ReverseGear is the on/off state of the parking button here and has nothing to do with a gear.
// RemStatus follows it, and Update holds the handbrake at 1 while that is true.
void GameManager::ToggleParking() {
    const bool wasOn = ReverseGear;
    ReverseGear = !ReverseGear;
    if (wasOn) {
        if (ParkingTarget) ParkingTarget->sprite = Parking_Off;
        // Update merely stops forcing the handbrake; nothing here writes a zero, so its value is
        // left to the input routing.
        RemStatus = false;
        if (IndParkir) IndParkir->color = originalColor;
    } else {
        if (ParkingTarget) ParkingTarget->sprite = Parking_On;
        RemStatus = true;
        if (IndParkir) IndParkir->color = redColor;
    }
}

// isKontrol true means hidden, despite its name.
void GameManager::SembunyiKontrol() {
    const bool wasHidden = isKontrol;
    isKontrol = !isKontrol;
    // A relative change: from an authored alpha of 1 it goes to 0 and back to 1. It therefore
    // depends on the flag and the alpha starting in step. The panel's object stays active
    // throughout.
    if (PanelSembunyi) PanelSembunyi->alpha += wasHidden ? 1.0f : -1.0f;
}

// The advert call comes first, then a fade at speed 2, which covers the view in about half a
// second before the menu loads.
void GameManager::KembaliKemenu() {
    interstitial::ShowWhenDue();
    StartCoroutine(ScreenFadeIn(2, "Menu"));
}

void GameManager::PlaySound() {
    if (source && sound) source->PlayOneShot(sound);
}

// Ties each member to a name string. The string is separate from the identifier, so renaming a
// member in C++ does not rename the field; a new field needs its own entry to be reachable by
// name.
void GameManager::Reflect(jl::TypeBuilder<GameManager>& b) {
    b.Field("RaceManager", &GameManager::RaceManager)
        .Field("RaceUI", &GameManager::RaceUI)
        .Field("Shop", &GameManager::Shop)
        .Field("Uang", &GameManager::Uang)
        .Field("Vehicle", &GameManager::Vehicle)
        .Field("player", &GameManager::player)
        .Field("m_vehicle", &GameManager::m_vehicle)
        .Field("vehicleAudio", &GameManager::vehicleAudio)
        .Field("vehicleLamp", &GameManager::vehicleLamp)
        .Field("vehicleDoors", &GameManager::vehicleDoors)
        .Field("vehicleWiper", &GameManager::vehicleWiper)
        .Field("penumpangManager", &GameManager::penumpangManager)
        .Field("pickupManager", &GameManager::pickupManager)
        .Field("kapalManager", &GameManager::kapalManager)
        .Field("sound", &GameManager::sound)
        .Field("source", &GameManager::source)
        .Field("IndRetingKiri", &GameManager::IndRetingKiri)
        .Field("IndRetingKanan", &GameManager::IndRetingKanan)
        .Field("IndLampu", &GameManager::IndLampu)
        .Field("IndLampuJauh", &GameManager::IndLampuJauh)
        .Field("IndParkir", &GameManager::IndParkir)
        .Field("PanelTopMenu", &GameManager::PanelTopMenu)
        .Field("PanelKontrol", &GameManager::PanelKontrol)
        .Field("PanelFinish", &GameManager::PanelFinish)
        .Field("PanelFailed", &GameManager::PanelFailed)
        .Field("ButtonBukaPintu", &GameManager::ButtonBukaPintu)
        .Field("ButtonPickup", &GameManager::ButtonPickup)
        .Field("ButtonPintuKapal", &GameManager::ButtonPintuKapal)
        .Field("ButtonKapal", &GameManager::ButtonKapal)
        .Field("KontrolSetir", &GameManager::KontrolSetir)
        .Field("KontrolTombol", &GameManager::KontrolTombol)
        .Field("screenFade", &GameManager::screenFade)
        .Field("PanelSembunyi", &GameManager::PanelSembunyi)
        .Field("isKontrol", &GameManager::isKontrol)
        .Field("animPintu", &GameManager::animPintu)
        .Field("PintuKiri", &GameManager::PintuKiri)
        .Field("PintuDouble1", &GameManager::PintuDouble1)
        .Field("PintuDouble2", &GameManager::PintuDouble2)
        .Field("PintuKanan", &GameManager::PintuKanan)
        .Field("PintuAtas", &GameManager::PintuAtas)
        .Field("PintuBawah", &GameManager::PintuBawah)
        .Field("Rotasi_Pintu_Kiri", &GameManager::Rotasi_Pintu_Kiri)
        .Field("Rotasi_Pintu_Double1", &GameManager::Rotasi_Pintu_Double1)
        .Field("Rotasi_Pintu_Double2", &GameManager::Rotasi_Pintu_Double2)
        .Field("Rotasi_Pintu_Kanan", &GameManager::Rotasi_Pintu_Kanan)
        .Field("Rotasi_Pintu_Atas", &GameManager::Rotasi_Pintu_Atas)
        .Field("Rotasi_Pintu_Bawah", &GameManager::Rotasi_Pintu_Bawah)
        .Field("kiri", &GameManager::kiri)
        .Field("kanan", &GameManager::kanan)
        .Field("atas", &GameManager::atas)
        .Field("bawah", &GameManager::bawah)
        .Field("rotateKiri", &GameManager::rotateKiri)
        .Field("rotateKanan", &GameManager::rotateKanan)
        .Field("rotateAtas", &GameManager::rotateAtas)
        .Field("rotateBawah", &GameManager::rotateBawah)
        .Field("LampuJauh", &GameManager::LampuJauh)
        .Field("LampuNyalaDepan", &GameManager::LampuNyalaDepan)
        .Field("LampuNyalaBelakang", &GameManager::LampuNyalaBelakang)
        .Field("Reting", &GameManager::Reting)
        .Field("LampuDepan", &GameManager::LampuDepan)
        .Field("LampuBelakang", &GameManager::LampuBelakang)
        .Field("LampuRetingKiri", &GameManager::LampuRetingKiri)
        .Field("LampuRetingKanan", &GameManager::LampuRetingKanan)
        .Field("LampuBelakangG", &GameManager::LampuBelakangG)
        .Field("LampuRetingKiriG", &GameManager::LampuRetingKiriG)
        .Field("LampuRetingKananG", &GameManager::LampuRetingKananG)
        .Field("StroboLamp", &GameManager::StroboLamp)
        .Field("StroboList", &GameManager::StroboList)
        .Field("LampuMati", &GameManager::LampuMati)
        .Field("LampuKuning", &GameManager::LampuKuning)
        .Field("LampuPutih", &GameManager::LampuPutih)
        .Field("LampuMerah", &GameManager::LampuMerah)
        .Field("LampuStroboOff", &GameManager::LampuStroboOff)
        .Field("LampuStroboOn", &GameManager::LampuStroboOn)
        .Field("isShowing", &GameManager::isShowing)
        .Field("isHazard", &GameManager::isHazard)
        .Field("isKiri", &GameManager::isKiri)
        .Field("isKanan", &GameManager::isKanan)
        .Field("isStrobo", &GameManager::isStrobo)
        .Field("WiperKiri", &GameManager::WiperKiri)
        .Field("WiperKanan", &GameManager::WiperKanan)
        .Field("SuaraWiper", &GameManager::SuaraWiper)
        .Field("animWiperKiri", &GameManager::animWiperKiri)
        .Field("animWiperKanan", &GameManager::animWiperKanan)
        .Field("isWiper", &GameManager::isWiper)
        .Field("TrafficLow", &GameManager::TrafficLow)
        .Field("TrafficMedium", &GameManager::TrafficMedium)
        .Field("TrafficHight", &GameManager::TrafficHight)
        .Field("Barang", &GameManager::Barang)
        .Field("Tanda", &GameManager::Tanda)
        .Field("Muatan", &GameManager::Muatan)
        .Field("Finish", &GameManager::Finish)
        .Field("Laut", &GameManager::Laut)
        .Field("waypointMover", &GameManager::waypointMover)
        .Field("Penumpang", &GameManager::Penumpang)
        .Field("Pickup", &GameManager::Pickup)
        .Field("KapalBuka", &GameManager::KapalBuka)
        .Field("KapalTutup", &GameManager::KapalTutup)
        .Field("KapalMaju", &GameManager::KapalMaju)
        .Field("Parking_Off", &GameManager::Parking_Off)
        .Field("Parking_On", &GameManager::Parking_On)
        .Field("ParkingTarget", &GameManager::ParkingTarget)
        .Field("ReverseGear", &GameManager::ReverseGear)
        .Field("RemStatus", &GameManager::RemStatus)
        .Field("daftarPenumpang", &GameManager::daftarPenumpang)
        .Field("Spawnpoint1", &GameManager::Spawnpoint1)
        .Field("Spawnpoint2", &GameManager::Spawnpoint2)
        .Field("TeleportParent", &GameManager::TeleportParent)
        .Field("rewarded", &GameManager::rewarded)
        .Field("reload", &GameManager::reload)
        .Field("teleportPositions", &GameManager::teleportPositions)
        .Field("closestPosition", &GameManager::closestPosition)
        .Field("CinematicParent", &GameManager::CinematicParent)
        .Field("pathContainer", &GameManager::pathContainer);
    // Handlers and blink routines reachable by name. The two fades, which take arguments, and the
    // private steps are left out, so they can only be called from code.
    b.Method("PilihKemudi", &GameManager::PilihKemudi)
        .Method("PilihGraphic", &GameManager::PilihGraphic)
        .Method("PilihTraffic", &GameManager::PilihTraffic)
        .Method("ToggleParking", &GameManager::ToggleParking)
        .Method("SembunyiKontrol", &GameManager::SembunyiKontrol)
        .Method("KembaliKemenu", &GameManager::KembaliKemenu)
        .Method("PlaySound", &GameManager::PlaySound)
        .Method("TombolLampuUtama", &GameManager::TombolLampuUtama)
        .Method("TombolLampuStrobo", &GameManager::TombolLampuStrobo)
        .Method("TombolLampuJauh", &GameManager::TombolLampuJauh)
        .Method("TombolLampuJauhMati", &GameManager::TombolLampuJauhMati)
        .Method("TombolLampuRem", &GameManager::TombolLampuRem)
        .Method("TombolLampuRemMati", &GameManager::TombolLampuRemMati)
        .Method("TombolLampuMundur", &GameManager::TombolLampuMundur)
        .Method("TombolLampuMundurMati", &GameManager::TombolLampuMundurMati)
        .Method("TombolLampuKiri", &GameManager::TombolLampuKiri)
        .Method("TombolLampuKanan", &GameManager::TombolLampuKanan)
        .Method("TombolLampuHazard", &GameManager::TombolLampuHazard)
        .Routine("BlinkKiri", &GameManager::BlinkKiri)
        .Routine("BlinkKanan", &GameManager::BlinkKanan)
        .Routine("BlinkHazard", &GameManager::BlinkHazard)
        .Method("TombolWiper", &GameManager::TombolWiper)
        .Method("BukaPintuKiri", &GameManager::BukaPintuKiri)
        .Method("BukaPintuKanan", &GameManager::BukaPintuKanan)
        .Method("BukaPintuAtas", &GameManager::BukaPintuAtas)
        .Method("BukaPintuBawah", &GameManager::BukaPintuBawah)
        .Method("AngkutPenumpang", &GameManager::AngkutPenumpang)
        .Method("PickupBarang", &GameManager::PickupBarang)
        .Method("TombolPintuKapal", &GameManager::TombolPintuKapal)
        .Method("TombolKapalMaju", &GameManager::TombolKapalMaju)
        .Method("teleportPlayerPay", &GameManager::teleportPlayerPay)
        .Method("teleportPlayer", &GameManager::teleportPlayer)
        .Method("TombolInstagram", &GameManager::TombolInstagram)
        .Method("TombolYoutube", &GameManager::TombolYoutube);
}
JL_REGISTER(GameManager)
