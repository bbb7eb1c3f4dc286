// The menu scene's controller: its panels, the settings buttons, the first-run grants, loading a
// driving scene behind the loading panel, the overlay fade and the outside pages (this file and
// menu_manager.cpp); the showroom, car purchase, free money and the reset (menu_showroom.cpp);
// the liveries (menu_livery.cpp).
//
// Everything the menu hands to a driving scene goes through the settings store, except the
// livery, which travels as the texture of the car's shared body material.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scenes.h"
#include "platform/ui.h"

enum class GameType;

namespace jl {
class ColorPicker;
class GalleryPicker;
struct GalleryPicture;
}  // namespace jl

class MenuManager : public jl::Component {
    JL_COMPONENT(MenuManager, jl::Component)
    jl::GameObject* CanvasSettings = nullptr;
    jl::GameObject* CanvasGarage = nullptr;
    jl::GameObject* CanvasCustom = nullptr;
    jl::GameObject* CanvasMap = nullptr;
    jl::GameObject* CanvasLoading = nullptr;
    jl::Text* Uang = nullptr;
    jl::Text* Judul = nullptr;
    jl::GameObject* Play = nullptr;
    jl::GameObject* Buy = nullptr;
    jl::GameObject* Shop = nullptr;
    jl::Text* vehicleNameText = nullptr;
    jl::Text* vehiclePriceText = nullptr;
    jl::Image* screenFade = nullptr;
    jl::AudioSource* audioSource = nullptr;
    jl::AudioClip* kliksound = nullptr;
    jl::Image* loadingBar = nullptr;
    std::shared_ptr<jl::AsyncLoad> async;
    jl::Transform* RespawnPoint = nullptr;
    std::atomic<int> ID{0};  // the shown car; the advert thread reads it
    std::vector<std::string> vehicleNames;
    std::vector<int> Values;
    std::vector<jl::Prefab*> vehicles;
    std::vector<jl::Material*> vehicleMaterial;
    std::vector<jl::Material*> vehicleRims;
    std::vector<jl::Texture*> vehicleLivery;
    std::atomic<bool> rewarded{false};
    std::atomic<bool> reload{false};
    jl::ColorPicker* picker = nullptr;
    jl::GameObject* LiveryShop = nullptr;
    std::atomic<int> LiveryNumber{0};
    jl::Text* LiveryText = nullptr;
    std::atomic<bool> RewardedMoney{false};
    std::atomic<bool> RewardedLivery{false};
    std::string sapi;
    // The start screen; the four panel buttons hide it, TombolHome shows it again.
    jl::GameObject* CanvasHome = nullptr;
    std::vector<jl::GameObject*> HomeExtras;  // other features' controls shown with the start screen
    jl::GalleryPicker* gallery = nullptr;  // opened by CariGambarBody
    jl::Text* LoadingText = nullptr;       // "Loading Track1 … 90 %"

    // --- panels and settings ---
    void PlayAudio();
    void TombolHome();
    void TombolSettings();
    void TombolGarage();
    void TombolCustom();
    void TombolMap();
    void TombolLoading();
    void TombolPlay(std::string SceneName);
    void TombolFreePractice(std::string SceneName);
    void GantiScenePlay(std::string sapi);
    void GantiScene(std::string sceneName);
    jl::Routine LoadScene(std::string sceneName);
    jl::Routine ScreenFadeOut(float speed);
    void KontrolTombol();
    void KontrolTilt();
    void KontrolSetir();
    void GraphicLow();
    void GraphicMedium();
    void GraphicHigh();
    void TrafficLow();
    void TrafficMedium();
    void TrafficHigh();
    void TombolRate();
    void TombolMore();
    void TombolInstagram();
    void TombolYoutube();

    // --- showroom and purchase ---
    void NextCar();
    void PrevCar();
    void SelectCar();
    void BuyCar();
    bool TotalBayar(int amount);  // false (and nothing paid) when the balance falls short
    void FreeMoney();
    void Hapus();
    // Called on the advert plugin's thread: writes only flags, store keys and the wallet.
    void onRewardedVideoEvent(const std::string& eventName, const std::string& msg);

    // --- liveries ---
    void ManagemenLivery();
    void PasangLivery(int nomor);
    void BeliLivery();
    void AdsLivery();
    void CariGambarBody();
    void ImageLoaded(jl::GalleryPicture& picked);
    void ResetLivery();
    void StartPaint();

    int carCount() const { return static_cast<int>(vehicles.size()); }
    static constexpr int kLiveryPrice = 2000;
    static constexpr int kFreeMoney = 500;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FirstRun();
    void ShowPanel(jl::GameObject* panel);
    void Choose(std::string_view key, std::string_view value);
    void StartDrive(const std::string& scene, GameType gameType);
    void ShowCar();
    void ShowCarTexts();
    void ShowLock();
    jl::Material* BodyMaterial() const;
    void SetBodyTexture(jl::Texture* t) const;
    bool WearGalleryPicture(int car, const std::string& path);
    int m_advertHandler = 0;
};

std::string LiveryPath(int number);  // "Livery/Livery-7"
