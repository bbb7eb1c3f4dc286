// GameManager: the job steps of the per-frame loop (cargo, passengers, ferry) and the buttons
// that act on them. Each step copies its sensor's flag and references and shows or hides its
// button; a marker that has served is lowered out of every vehicle's reach.
#include "jobs/job_zone.h"
#include "jobs/kapal_manager.h"
#include "jobs/penumpang_manager.h"
#include "jobs/pickup_manager.h"
#include "platform/physics.h"
#include "scene/game_manager.h"
#include "world/waypoint.h"

namespace {

void Show(jl::GameObject* button, bool shown) {
    if (button) button->SetActive(shown);
}

}  // namespace

// --- the loop's steps ---------------------------------------------------------------------------

void GameManager::CargoStep() {
    Pickup = pickupManager->Pickup;
    Show(ButtonPickup, Pickup);
    if (!Pickup) return;
    Barang = pickupManager->Barang;
    Tanda = pickupManager->Tanda;
}

void GameManager::PassengerStep() {
    Penumpang = penumpangManager->Penumpang;
    Show(ButtonBukaPintu, Penumpang);
    if (!Penumpang) return;
    Tanda = penumpangManager->Tanda;
    Barang = penumpangManager->Barang;
    daftarPenumpang = penumpangManager->daftarPenumpang;
}

// The sail button has priority; inside the closing zone the door is held closed and the buttons
// stay as they are.
void GameManager::FerryStep() {
    const KapalManager& k = *kapalManager;
    KapalBuka = k.KapalBuka;
    KapalTutup = k.KapalTutup;
    KapalMaju = k.KapalMaju;
    if (KapalMaju) {
        Show(ButtonKapal, true);
        Tanda = k.Tanda;
        Barang = k.Barang;
        waypointMover = Barang ? Barang->GetComponent<WaypointMover>() : nullptr;
    } else if (KapalTutup) {
        if (animPintu) animPintu->Play("Tutup");
    } else if (KapalBuka) {
        Show(ButtonPintuKapal, true);
        Tanda = k.Tanda;
        Barang = k.Barang;
        animPintu = Barang ? Barang->GetComponent<jl::Animator>() : nullptr;
    } else {
        Show(ButtonPintuKapal, false);
        Show(ButtonKapal, false);
    }
}

// --- the buttons --------------------------------------------------------------------------------

// The passengers and cargo buttons take their stop's or point's objects from their own sensor:
// the shared Tanda and Barang hold the ferry's or the passengers' when zones overlap.
void GameManager::AngkutPenumpang() {
    if (!penumpangManager) return;
    const PenumpangManager& sensor = *penumpangManager;
    jobs::LowerMarker(sensor.Tanda);
    for (jl::GameObject* passenger : daftarPenumpang)
        if (auto* mover = passenger ? passenger->GetComponent<WaypointMover>() : nullptr)
            mover->SetEnabled(true);  // it takes the path of its seat as it starts
    rotateKiri = true;  // the left doors open, and stay open until the player closes them
    if (sensor.Barang && sensor.pickupPoint)
        sensor.Barang->transform().SetParent(&sensor.pickupPoint->transform(), true);
}

// The vehicle carries one cargo object, the load point's first child: it goes (at the end of the
// frame) and the waiting cargo takes its place exactly on the load point.
void GameManager::PickupBarang() {
    if (!pickupManager) return;
    const PickupManager& sensor = *pickupManager;
    jl::GameObject* point = sensor.pickupPoint;
    jl::GameObject* cargo = sensor.Barang;
    if (!point || !cargo || cargo->transform().IsChildOf(point->transform())) return;
    if (jl::Transform* carried = point->transform().GetChild(0)) {
        Muatan = &carried->gameObject();
        jl::Destroy(Muatan);
    }
    jl::Transform& t = cargo->transform();
    t.SetParent(&point->transform(), true);
    t.SetLocalPosition(jl::Vec3(0));
    t.SetLocalRotation(jl::kIdentity);
    jobs::LowerMarker(sensor.Tanda);
}

void GameManager::TombolPintuKapal() {
    jobs::LowerMarker(Tanda);
    if (animPintu) animPintu->Play("Buka");
}

// The vehicle rides as the ferry's child, held still on the deck (kinematic) until the ferry
// lets it go at the far shore.
void GameManager::TombolKapalMaju() {
    jobs::LowerMarker(Tanda);
    if (waypointMover) waypointMover->SetEnabled(true);
    jl::GameObject* ferry = kapalManager ? kapalManager->Barang : nullptr;
    if (!player || !ferry) return;
    player->transform().SetParent(&ferry->transform(), true);
    if (auto* body = player->GetComponent<jl::Rigidbody>()) {
        body->SetVelocity(jl::Vec3(0));
        body->SetAngularVelocity(jl::Vec3(0));
        body->SetKinematic(true);
    }
}
