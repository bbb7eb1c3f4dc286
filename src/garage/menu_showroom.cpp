// MenuManager: the showroom, buying and choosing cars, free money by rewarded video, the reset.
#include "garage/menu_manager.h"
#include "garage/part_holders.h"
#include "platform/adverts.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/vehicle.h"
#include "scene/keuangan.h"
#include "settings/settings.h"

namespace {

// Accepts null, so a menu scene that leaves an optional object unassigned still works.
void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

}  // namespace

// The shown car: one object tagged "Player" at RespawnPoint, standing with its engine off.
void MenuManager::ShowCar() {
    // The range check must come before the lookup. NextCar and PrevCar have already destroyed the
    // old car by now, so returning here leaves the showroom without a new one.
    if (ID < 0 || ID >= carCount() || !vehicles[ID]) return;
    const jl::Vec3 position = RespawnPoint ? RespawnPoint->position() : jl::Vec3(0);
    const jl::Quat rotation = RespawnPoint ? RespawnPoint->rotation() : jl::kIdentity;
    jl::GameObject* car = jl::Instantiate(*vehicles[ID], position, rotation);
    if (auto* sound = car->GetComponent<VehicleAudio>()) sound->SetEnabled(false);
}

// The name and price lists are checked separately against ID, so when one is too short its text
// keeps the previous car's entry.
void MenuManager::ShowCarTexts() {
    if (ID < 0 || ID >= carCount()) return;
    if (vehicleNameText && ID < int(vehicleNames.size())) vehicleNameText->text = vehicleNames[ID];
    if (vehiclePriceText && ID < int(Values.size())) vehiclePriceText->text = FormatN0(Values[ID]);
}

// Play and Buy are exact opposites: any stored number other than kOwned offers the car for sale.
void MenuManager::ShowLock() {
    const bool owned = jl::Prefs::GetInt(settings::CarOwnedKey(ID)) == settings::kOwned;
    SetActive(Play, owned);
    SetActive(Buy, !owned);
}

void MenuManager::NextCar() {
    if (ID < carCount() - 1) ++ID;
    // The old car must be looked up before ShowCar, since the new one carries the same tag. At the
    // last car ID stays put and the same car is built again.
    if (jl::GameObject* shown = jl::GameObject::FindWithTag("Player")) jl::Destroy(shown);
    ShowCar();
    ShowLock();
    ShowCarTexts();
    ManagemenLivery();
    PlayAudio();
}

void MenuManager::PrevCar() {
    if (ID > 0) --ID;
    if (jl::GameObject* shown = jl::GameObject::FindWithTag("Player")) jl::Destroy(shown);
    ShowCar();
    ShowLock();
    ShowCarTexts();
    ManagemenLivery();
    PlayAudio();
}

void MenuManager::SelectCar() {
    jl::Prefs::SetInt(std::string(settings::kCarId), ID);
    jl::LogInfo("menu: car {} chosen", ID.load());
    TombolMap();
    PlayAudio();
}

bool MenuManager::TotalBayar(int amount) {
    return Keuangan::Spend(amount, amount);
}

void MenuManager::BuyCar() {
    // Checked against the price list, because a car without a price cannot be sold.
    if (ID < 0 || ID >= int(Values.size())) return;
    // The check and the payment are one step on the stored balance: a reward or another
    // purchase landing in between can neither be lost nor make the balance negative.
    if (!TotalBayar(Values[ID])) {
        SetActive(Shop, true);
        return;
    }
    // Ownership is written only after the payment succeeded; a refused payment returns above with
    // nothing stored.
    jl::Prefs::SetInt(settings::CarOwnedKey(ID), settings::kOwned);
    SetActive(Play, true);
    SetActive(Buy, false);
}

void MenuManager::FreeMoney() {
    // Set before the video starts, because the reward event reads this flag to learn what was
    // asked for.
    RewardedMoney = true;
    if (jl::Adverts::IsRewardedVideoReady()) jl::Adverts::ShowRewardedVideo();
}

void MenuManager::Hapus() {
    Keuangan::ClearData();
    if (Uang) Uang->text = FormatN0(Keuangan::currency);
}

void MenuManager::onRewardedVideoEvent(const std::string& eventName, const std::string& msg) {
    jl::LogInfo("menu: rewarded video event {}: {}", eventName, msg);
    if (eventName == jl::Adverts::kRewarded) {
        rewarded = true;
        // exchange(false) consumes the request, so a second reward event does not pay it again.
        // With both flags set, the first event pays the money and the livery waits for the next
        // one.
        if (RewardedMoney.exchange(false)) {
            Keuangan::AddCurrency(kFreeMoney);
        } else if (RewardedLivery.exchange(false)) {
            jl::Prefs::SetInt(settings::LiveryKey(ID), LiveryNumber);
            jl::Prefs::DeleteKey(settings::GalleryPictureKey(ID));
        }
    }
    // Either event requests the reload, whether or not a reward was granted.
    if (eventName == jl::Adverts::kCompleted || eventName == jl::Adverts::kClosed) reload = true;
}
