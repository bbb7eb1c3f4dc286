// MenuManager: liveries. A car wears a numbered livery (a packaged picture) or a picture of the
// player's gallery, stored per car; the menu puts it on the car's shared body material, which is
// what every scene's copy of that car shows.
#include <map>

#include "garage/menu_manager.h"
#include "platform/adverts.h"
#include "platform/color_picker.h"
#include "platform/gallery.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "scene/config.h"
#include "scene/keuangan.h"
#include "settings/settings.h"

namespace {

void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

// Gallery pictures worn by the cars. The body materials live as long as the process, so the
// pictures on them do too: one per car, replaced when the car gets another.
struct WornPicture {
    std::string path;
    std::unique_ptr<jl::Texture> texture;
};
std::map<int, WornPicture>& WornPictures() {
    static std::map<int, WornPicture> worn;
    return worn;
}

constexpr int kMaxPictureSide = 2048;  // what every phone's GPU takes

}  // namespace

std::string LiveryPath(int number) {
    return "Livery/Livery-" + std::to_string(number);
}

jl::Material* MenuManager::BodyMaterial() const {
    return ID >= 0 && ID < int(vehicleMaterial.size()) ? vehicleMaterial[ID] : nullptr;
}

void MenuManager::SetBodyTexture(jl::Texture* t) const {
    if (jl::Material* m = BodyMaterial()) {
        m->mainTexture = t;
        ++m->version;
    }
}

// Puts the gallery picture at `path` on the car's body; false when it can no longer be read.
bool MenuManager::WearGalleryPicture(int car, const std::string& path) {
    WornPicture& worn = WornPictures()[car];
    if (worn.path != path || !worn.texture) {
        std::unique_ptr<jl::Texture> t = jl::Texture::LoadFile(path);  // logs why it failed
        if (!t) return false;
        worn = {path, jl::GalleryPicker::ScaledDown(*t, kMaxPictureSide)};
    }
    SetBodyTexture(worn.texture.get());
    return true;
}

void MenuManager::ManagemenLivery() {
    const std::string picture = settings::GalleryPictureKey(ID);
    const std::string livery = settings::LiveryKey(ID);
    if (jl::Prefs::HasKey(picture)) {
        const std::string path = jl::Prefs::GetString(picture);
        if (WearGalleryPicture(ID, path)) return;
        // The picture was moved or deleted: the car goes back to its numbered livery, and the
        // store stops naming a file that is gone.
        jl::LogWarning("menu: car {}'s livery picture '{}' is gone; it wears livery {} again", ID.load(),
                       path, jl::Prefs::GetInt(livery));
        jl::Prefs::DeleteKey(picture);
    }
    SetBodyTexture(jl::Assets::Load<jl::Texture>(LiveryPath(jl::Prefs::GetInt(livery))));
}

void MenuManager::PasangLivery(int nomor) {
    sapi = LiveryPath(nomor);
    SetBodyTexture(jl::Assets::Load<jl::Texture>(sapi));
    LiveryNumber = nomor;
    if (jl::Prefs::GetInt(settings::LiveryKey(ID)) == nomor) {
        jl::LogInfo("Benar");
        SetActive(LiveryShop, false);
    } else {
        SetActive(LiveryShop, true);
    }
}

void MenuManager::BeliLivery() {
    // 2,000 is the price, and a balance of exactly 2,000 is not enough.
    if (!Keuangan::Spend(kLiveryPrice, kLiveryPrice + 1)) {
        SetActive(Shop, true);
        return;
    }
    jl::Prefs::SetInt(settings::LiveryKey(ID), LiveryNumber);
    jl::Prefs::DeleteKey(settings::GalleryPictureKey(ID));
}

void MenuManager::AdsLivery() {
    RewardedLivery = true;
    if (jl::Adverts::IsRewardedVideoReady()) jl::Adverts::ShowRewardedVideo();
}

void MenuManager::CariGambarBody() {
    if (!gallery) {
        jl::LogWarning("menu: this scene has no gallery picker");
        return;
    }
    gallery->Open([this](jl::GalleryPicture& picked) { ImageLoaded(picked); });
}

void MenuManager::ImageLoaded(jl::GalleryPicture& picked) {
    if (!picked.picture) return;
    jl::LogInfo("The image has succesfully loaded!");
    WornPictures()[ID] = {picked.path, std::move(picked.picture)};
    SetBodyTexture(WornPictures()[ID].texture.get());
    sapi = picked.path;
    jl::Prefs::SetString(settings::GalleryPictureKey(ID), sapi);
}

void MenuManager::ResetLivery() {
    if (ID >= 0 && ID < int(vehicleLivery.size())) SetBodyTexture(vehicleLivery[ID]);
    jl::Prefs::SetInt(settings::LiveryKey(ID), 0);
    jl::Prefs::DeleteKey(settings::GalleryPictureKey(ID));
}

void MenuManager::StartPaint() {
    if (!picker) return;
    picker->AddListener([this](jl::Color c) {
        if (ID >= 0 && ID < int(vehicleRims.size()) && vehicleRims[ID]) {
            vehicleRims[ID]->color = c;
            ++vehicleRims[ID]->version;
        }
    });
}
