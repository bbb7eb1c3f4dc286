// The driving scene's controller, on the object tagged "GameController": applies the menu's
// choices at start-up, creates the player's vehicle, runs the HUD loop, the lamp, indicator,
// wiper and door controls, the fades, and the teleport paid with money or with a rewarded video.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "drive/drive_handle.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/vehicle.h"

// Forward declarations are enough because this header only holds pointers to these types; a source
// file that reaches into one must include its header.
class VehicleLamp;
class VehicleDoors;
class VehicleWiper;
class WaypointMover;
class PenumpangManager;
class PickupManager;
class KapalManager;

// Holds the scene's references, the parts copied from the vehicle and the state of each HUD
// toggle. Awake applies settings and creates the vehicle, Start finds it and copies its parts, and
// Update then runs the steps. Handlers mostly flip a flag or act on the copied pointers. Nearly
// all pointers may be null and are tested before use.
class GameManager : public DriveHandle {
    JL_COMPONENT(GameManager, DriveHandle)
    jl::GameObject* RaceManager = nullptr;
    jl::GameObject* RaceUI = nullptr;
    jl::GameObject* Shop = nullptr;
    jl::Text* Uang = nullptr;
    std::vector<jl::Prefab*> Vehicle;  // by "CarID"
    // Set by CreatePlayer, then replaced in Start by whatever object has the "Player" tag.
    jl::GameObject* player = nullptr;
    // Filled in by Start, so it is normally still null during Awake.
    VehicleController* m_vehicle = nullptr;
    VehicleAudio* vehicleAudio = nullptr;
    VehicleLamp* vehicleLamp = nullptr;
    VehicleDoors* vehicleDoors = nullptr;
    VehicleWiper* vehicleWiper = nullptr;
    // The job sensors on the vehicle (passengers, cargo, ferry).
    PenumpangManager* penumpangManager = nullptr;
    PickupManager* pickupManager = nullptr;
    KapalManager* kapalManager = nullptr;
    jl::AudioClip* sound = nullptr;
    jl::AudioSource* source = nullptr;

    jl::Image* IndRetingKiri = nullptr;
    jl::Image* IndRetingKanan = nullptr;
    jl::Image* IndLampu = nullptr;
    jl::Image* IndLampuJauh = nullptr;
    jl::Image* IndParkir = nullptr;
    jl::GameObject* PanelTopMenu = nullptr;
    jl::GameObject* PanelKontrol = nullptr;
    jl::GameObject* PanelFinish = nullptr;
    jl::GameObject* PanelFailed = nullptr;
    jl::GameObject* ButtonBukaPintu = nullptr;
    jl::GameObject* ButtonPickup = nullptr;
    jl::GameObject* ButtonPintuKapal = nullptr;
    jl::GameObject* ButtonKapal = nullptr;
    jl::GameObject* KontrolSetir = nullptr;
    jl::GameObject* KontrolTombol = nullptr;
    jl::Image* screenFade = nullptr;
    jl::CanvasGroup* PanelSembunyi = nullptr;
    // True while the controls are hidden.
    bool isKontrol = false;
    // The ferry door's animator, taken by FerryStep in the opening zone and kept afterwards, so
    // that the closing zone can still play "Tutup" on it.
    jl::Animator* animPintu = nullptr;

    jl::Transform* PintuKiri = nullptr;
    jl::Transform* PintuDouble1 = nullptr;
    jl::Transform* PintuDouble2 = nullptr;
    jl::Transform* PintuKanan = nullptr;
    jl::Transform* PintuAtas = nullptr;
    jl::Transform* PintuBawah = nullptr;
    // These six are the poses the hinges ease towards, not their current ones; DoorGroup turns
    // them once for each change of command.
    jl::Quat Rotasi_Pintu_Kiri = jl::kIdentity;
    jl::Quat Rotasi_Pintu_Double1 = jl::kIdentity;
    jl::Quat Rotasi_Pintu_Double2 = jl::kIdentity;
    jl::Quat Rotasi_Pintu_Kanan = jl::kIdentity;
    jl::Quat Rotasi_Pintu_Atas = jl::kIdentity;
    jl::Quat Rotasi_Pintu_Bawah = jl::kIdentity;
    bool kiri = true, kanan = true, atas = true, bawah = true;  // target is the closed pose
    // The commanded state, true for open. A group turns when its command equals its closed flag: a
    // first press gives true and true, the target turns, and closed becomes false.
    bool rotateKiri = false, rotateKanan = false, rotateAtas = false, rotateBawah = false;

    jl::GameObject* LampuJauh = nullptr;
    jl::GameObject* LampuNyalaDepan = nullptr;
    jl::GameObject* LampuNyalaBelakang = nullptr;
    jl::GameObject* Reting = nullptr;
    jl::Renderer* LampuDepan = nullptr;
    jl::Renderer* LampuBelakang = nullptr;
    jl::Renderer* LampuRetingKiri = nullptr;
    jl::Renderer* LampuRetingKanan = nullptr;
    jl::Renderer* LampuBelakangG = nullptr;
    jl::Renderer* LampuRetingKiriG = nullptr;
    jl::Renderer* LampuRetingKananG = nullptr;
    jl::Renderer* StroboLamp = nullptr;
    jl::Renderer* StroboList = nullptr;
    jl::Material* LampuMati = nullptr;
    jl::Material* LampuKuning = nullptr;
    jl::Material* LampuPutih = nullptr;
    jl::Material* LampuMerah = nullptr;
    jl::Material* LampuStroboOff = nullptr;
    jl::Material* LampuStroboOn = nullptr;
    // At most one of isHazard, isKiri and isKanan is on: switching one on clears the other two,
    // which also ends their blink routines.
    bool isShowing = false, isHazard = false, isKiri = false, isKanan = false, isStrobo = false;

    jl::GameObject* WiperKiri = nullptr;
    jl::GameObject* WiperKanan = nullptr;
    jl::GameObject* SuaraWiper = nullptr;
    jl::Animator* animWiperKiri = nullptr;
    jl::Animator* animWiperKanan = nullptr;
    // Flips even on a vehicle without wipers; only the parts are skipped.
    bool isWiper = false;

    jl::GameObject* TrafficLow = nullptr;
    jl::GameObject* TrafficMedium = nullptr;
    jl::GameObject* TrafficHight = nullptr;
    // Shared by the three job steps and kept after a zone is left, so a value here does not prove
    // that a zone is still active.
    jl::GameObject* Barang = nullptr;
    jl::GameObject* Tanda = nullptr;
    // The cargo PickupBarang last replaced. It has already been passed to Destroy, so the pointer
    // must not be used after that frame.
    jl::GameObject* Muatan = nullptr;
    // Copies from VehicleAudio. Laut doubles as last frame's value, by which EndOfDrive notices
    // the change.
    bool Finish = false, Laut = false;
    // The ferry's mover, refreshed while KapalMaju is set and enabled by the sail button.
    WaypointMover* waypointMover = nullptr;
    bool Penumpang = false, Pickup = false, KapalBuka = false, KapalTutup = false,
         KapalMaju = false;
    jl::Texture* Parking_Off = nullptr;
    jl::Texture* Parking_On = nullptr;
    jl::Image* ParkingTarget = nullptr;
    bool ReverseGear = false;
    bool RemStatus = false;
    static bool LampuOn;  // headlights; kept across scenes
    // Refreshed only while the passenger sensor reports a stop; AngkutPenumpang tolerates null
    // entries.
    std::vector<jl::GameObject*> daftarPenumpang;
    jl::Transform* Spawnpoint1 = nullptr;
    jl::Transform* Spawnpoint2 = nullptr;
    jl::Transform* TeleportParent = nullptr;
    std::atomic<bool> rewarded{false};
    std::atomic<bool> reload{false};
    // Collected once in Awake as plain pointers, so the points must stay alive as long as this
    // controller.
    std::vector<jl::Transform*> teleportPositions;
    jl::Transform* closestPosition = nullptr;
    jl::Transform* CinematicParent = nullptr;
    jl::Transform* pathContainer = nullptr;

    // Null until Start has found a vehicle, and for good if it has none.
    VehicleController* playerVehicle() const override { return m_vehicle; }
    jl::Transform* cinematicParent() const override { return CinematicParent; }

    // Start-up choices from the settings store.
    void PilihKemudi();
    void PilihGraphic();
    void PilihTraffic();

    // HUD.
    jl::Routine ScreenFadeOut(float speed);
    jl::Routine ScreenFadeIn(float speed, std::string scene);
    void ToggleParking();
    void SembunyiKontrol();
    void KembaliKemenu();
    void PlaySound();

    // Lamps, indicators, wipers and doors.
    void TombolLampuUtama();
    void TombolLampuStrobo();
    void TombolLampuJauh();
    void TombolLampuJauhMati();
    void TombolLampuRem();
    void TombolLampuRemMati();
    void TombolLampuMundur();
    void TombolLampuMundurMati();
    void TombolLampuKiri();
    void TombolLampuKanan();
    void TombolLampuHazard();
    jl::Routine BlinkKiri();
    jl::Routine BlinkKanan();
    jl::Routine BlinkHazard();
    void TombolWiper();
    // Only flips the command; DoorStep turns the target on the next frame. Two presses before that
    // step cancel out.
    void BukaPintuKiri() { rotateKiri = !rotateKiri; }
    void BukaPintuKanan() { rotateKanan = !rotateKanan; }
    void BukaPintuAtas() { rotateAtas = !rotateAtas; }
    void BukaPintuBawah() { rotateBawah = !rotateBawah; }

    // Jobs: passengers, cargo and the ferry.
    void AngkutPenumpang();
    void PickupBarang();
    void TombolPintuKapal();
    void TombolKapalMaju();

    // Teleport and adverts.
    jl::Transform* GetClosestTeleportPosition();
    void teleportPlayerPay();
    void teleportPlayer();
    // Called on the advert plugin's thread: only logs and sets the two atomic flags.
    void onRewardedVideoEvent(const std::string& eventName, const std::string& msg);
    void TombolInstagram();
    void TombolYoutube();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CreatePlayer();
    void CollectTeleportPoints();
    void TakeVehicleParts();
    void DoorStep();
    void CargoStep();
    void PassengerStep();
    void FerryStep();
    void EndOfDrive();
    void TeleportMove();
    void SetLeftIndicator(jl::Material* m);
    void SetRightIndicator(jl::Material* m);
    // The name must be the same for every start of a given blink, as the running one is stopped by
    // it.
    void Blink(std::string_view name, jl::Routine routine);

    // The "off" colour of the HUD icons, overwritten in Start with the left indicator's authored
    // colour; white if that icon is missing.
    jl::Color originalColor{1};
    jl::Color activeColor{1, 1, 1, 1};
    jl::Color redColor{1, 0, 0, 1};
    jl::Color yellowColor{1, 0.92156863f, 0.015686275f, 1};
    int m_advertHandler = 0;
};
