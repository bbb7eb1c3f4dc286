// MenuManager: creation, the per-frame step, panels, settings, scene loading, the fade and the
// outside pages.
#include "garage/menu_manager.h"

#include <algorithm>
#include <cctype>

#include "garage/part_holders.h"
#include "platform/adverts.h"
#include "platform/color_picker.h"
#include "platform/gallery.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "scene/config.h"
#include "scene/interstitial.h"
#include "scene/keuangan.h"
#include "settings/settings.h"

namespace {

constexpr int kFirstRunCars = 10;  // cars 0 … 9 get their stock parts on the first run

// Lets a scene leave a panel unset: a null object is skipped.
void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

// Works byte by byte. The lambda takes unsigned char because std::toupper is undefined for
// negative values, which a plain char above 127 can become.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

// --- creation and the frame ---

void MenuManager::Start() {
    StartCoroutine(ScreenFadeOut(0.3f));
    jl::Application::SetTargetFrameRate(60);
    jl::Application::SetQualityLevel(3);
    jl::Adverts::LoadInterstitial(Config::Interstitial);
    jl::Adverts::LoadRewardedVideo(Config::VideoRewarded);
    // The handler runs on the advert plugin's thread and captures this, so its handle is kept for
    // OnDestroy to remove it. It leaves flags behind, which Update picks up on the engine's side.
    m_advertHandler = jl::Adverts::AddRewardedVideoEventHandler(
        [this](const std::string& name, const std::string& msg) { onRewardedVideoEvent(name, msg); });
    if (Judul) Judul->text = Upper(jl::Application::productName());
    audioSource = GetComponent<jl::AudioSource>();
    // The grants come before the rest of Start reads the store, so on a first run car 0 is already
    // marked as owned when the showroom is set up.
    FirstRun();
    ID = jl::Prefs::GetInt(std::string(settings::kCarId));
    if (ID < 0 || ID >= carCount()) {
        // Only a shorter car list than the one the choice was made in gets here.
        jl::LogWarning("menu: the stored CarID {} is not a car of this menu ({} cars); showing car 0",
                       ID.load(), carCount());
        // Changes the menu's ID and leaves the stored number as it is. With an empty car list 0
        // fails the test too, so code that indexes by ID still has to check the range.
        ID = 0;
    }
    if (LiveryText) LiveryText->text = std::to_string(jl::Prefs::GetInt(settings::LiveryKey(ID)));
    // Builds its store keys from ID, so it has to follow the range check above.
    ManagemenLivery();
    // A scene that already holds an object tagged Player keeps it; ShowCar runs when the search
    // finds none.
    if (!jl::GameObject::FindWithTag("Player")) ShowCar();
    ShowCarTexts();
    ShowLock();
}

void MenuManager::FirstRun() {
    const std::string firstRun(settings::kFirstRun);
    // The flag makes the grants happen once per store: later starts return here and leave what the
    // player has since bought or chosen alone.
    if (jl::Prefs::GetInt(firstRun) == settings::kOwned) return;
    jl::Prefs::SetInt(firstRun, settings::kOwned);
    jl::Prefs::SetInt(settings::CarOwnedKey(0), settings::kOwned);
    // Writes 50 keys, part 0 of five kinds for each of ten cars. Only car 0 itself is granted
    // above; the others merely have their stock parts ready for when they are bought.
    for (int car = 0; car < kFirstRunCars; ++car)
        for (ItemType kind : {ItemType::FrontBumper, ItemType::RearBumper, ItemType::SideSkirt,
                              ItemType::Rims, ItemType::Spoiler})
            jl::Prefs::SetInt(OwnedKey(car, kind, 0), settings::kOwned);
}

void MenuManager::OnDestroy() {
    // Waits for a delivery in progress, so the plugin's thread never reaches a gone menu.
    if (m_advertHandler) jl::Adverts::RemoveRewardedVideoEventHandler(m_advertHandler);
    // 0 stands for no handler, so running this again would not remove the same handle twice.
    m_advertHandler = 0;
}

void MenuManager::Update() {
    if (jl::Input::GetKeyDown("h") && !jl::UI::KeyboardTaken()) {
        jl::Prefs::DeleteAll();
        jl::LogInfo("menu: the H key erased the whole settings store");
    }
    // The advert thread can change the wallet too, so the balance is read again each frame instead
    // of after purchases only.
    Keuangan::LoadCurrency();
    if (Uang) Uang->text = FormatN0(Keuangan::currency);
    // exchange reads and clears the flag in one atomic step, so a request set by the advert thread
    // between a separate read and clear cannot be lost. Two requests within one frame become one
    // load.
    if (reload.exchange(false)) jl::Adverts::LoadRewardedVideo(Config::VideoRewarded);
    if (rewarded.exchange(false)) {
        SetActive(Shop, false);
        // An earned livery is the stored one now: nothing is left to offer.
        if (LiveryShop && jl::Prefs::GetInt(settings::LiveryKey(ID)) == LiveryNumber)
            LiveryShop->SetActive(false);
    }
}

// --- panels ---

void MenuManager::PlayAudio() {
    if (audioSource && kliksound) audioSource->PlayOneShot(kliksound);
}

void MenuManager::ShowPanel(jl::GameObject* panel) {
    // Turns one of the five panels on and the rest off: TombolMap leaves CanvasMap active and
    // hides the other four. CanvasLoading is not in the list, so its state is untouched.
    for (jl::GameObject* p : {CanvasHome, CanvasSettings, CanvasGarage, CanvasCustom, CanvasMap})
        SetActive(p, p == panel);
    // The extras follow the start screen: any panel other than CanvasHome hides them.
    for (jl::GameObject* extra : HomeExtras) SetActive(extra, panel == CanvasHome);
    PlayAudio();
}

void MenuManager::TombolHome() { ShowPanel(CanvasHome); }
void MenuManager::TombolSettings() { ShowPanel(CanvasSettings); }
void MenuManager::TombolGarage() { ShowPanel(CanvasGarage); }
void MenuManager::TombolCustom() { ShowPanel(CanvasCustom); }
void MenuManager::TombolMap() { ShowPanel(CanvasMap); }

void MenuManager::TombolLoading() {
    // StartDrive and GantiScenePlay both come through here first, so the advert check and the
    // loading panel are shared by the two ways of starting a load.
    interstitial::ShowWhenDue();
    SetActive(CanvasSettings, false);
    SetActive(CanvasMap, false);
    SetActive(CanvasLoading, true);
    // Clears the fill left by an earlier load before LoadScene starts writing progress to it.
    if (loadingBar) loadingBar->fillAmount = 0;
    PlayAudio();
}

// --- starting a drive ---

void MenuManager::StartDrive(const std::string& scene, GameType gameType) {
    TombolLoading();
    StartCoroutine(LoadScene(scene));
    // The driving scene learns the mode and track from the store, so both keys are written in the
    // call that starts the load, not after the load is done.
    jl::Prefs::SetString(std::string(settings::kGameType), std::string(settings::Name(gameType)));
    jl::Prefs::SetString(std::string(settings::kTrack), scene);
    ManagemenLivery();  // the drive shows the stored livery, not a preview
}

void MenuManager::TombolPlay(std::string SceneName) {
    StartDrive(SceneName, GameType::SinglePlayer);
}
void MenuManager::TombolFreePractice(std::string SceneName) {
    StartDrive(SceneName, GameType::FreePractice);
}

void MenuManager::GantiScenePlay(std::string scene) {
    // Loads behind the panel as StartDrive does, but writes neither game type nor track: the
    // stored ones stay in force.
    TombolLoading();
    StartCoroutine(LoadScene(scene));
}

void MenuManager::GantiScene(std::string sceneName) {
    // Goes straight to the scene manager, without the loading panel, the progress text or the
    // return to the track choice on failure.
    jl::SceneManager::LoadScene(sceneName);
}

jl::Routine MenuManager::LoadScene(std::string sceneName) {
    // The routine outlives its caller, so it owns a copy of sceneName and its own reference to the
    // load. Should a second load replace async, this loop still follows the one it started.
    const std::shared_ptr<jl::AsyncLoad> load = jl::SceneManager::LoadSceneAsync(sceneName);
    async = load;
    for (;;) {
        if (load->isDone()) break;
        if (loadingBar) loadingBar->fillAmount = load->progress();
        // Adding 0.5 before the cast rounds to the nearest percent: progress 0.896 gives 90.1 and
        // shows 90, while 0.894 gives 89.9 and shows 89.
        if (LoadingText)
            LoadingText->text = "Loading " + sceneName + " … " +
                                std::to_string(int(load->progress() * 100 + 0.5f)) + " %";
        // Hands control back until the next frame; without it the loop would spin and the bar
        // would never be redrawn.
        co_await jl::NextFrame();
    }
    // On success the loading panel is left showing.
    if (!load->failed()) co_return;
    // The scene could not be built (the loader said why): back to the track choice instead of
    // a loading panel that never ends.
    jl::LogWarning("menu: '{}' did not load; back to the track choice", sceneName);
    SetActive(CanvasLoading, false);
    SetActive(CanvasMap, true);
}

jl::Routine MenuManager::ScreenFadeOut(float speed) {
    if (!screenFade) co_return;
    jl::Color c = screenFade->color;
    // Starts only from a fully transparent overlay. An alpha above 0 means a fade is already
    // running or the overlay is in use, and it is left alone.
    if (c.w > 0) co_return;
    c.w = 1;
    screenFade->color = c;
    while (c.w > 0) {
        // speed is alpha per second, so Start's 0.3 takes about 3.3 seconds; at 60 frames a second
        // each step is 0.005. The last step may end slightly below 0, which the loop test also
        // takes as finished.
        c.w -= jl::Time::deltaTime() * speed;
        screenFade->color = c;
        co_await jl::NextFrame();
    }
}

// --- settings ---

void MenuManager::Choose(std::string_view key, std::string_view value) {
    // Only records the choice, as text under its key; nothing is applied to the running menu here.
    jl::Prefs::SetString(std::string(key), std::string(value));
    PlayAudio();
}

// Three groups of three buttons, one key per group, so a new choice overwrites the group's
// previous one.
void MenuManager::KontrolTombol() { Choose(settings::kScheme, settings::Name(ControlScheme::Tombol)); }
void MenuManager::KontrolTilt() { Choose(settings::kScheme, settings::Name(ControlScheme::Tilt)); }
void MenuManager::KontrolSetir() { Choose(settings::kScheme, settings::Name(ControlScheme::Setir)); }
void MenuManager::GraphicLow() { Choose(settings::kGraphic, settings::Name(Level::Low)); }
void MenuManager::GraphicMedium() { Choose(settings::kGraphic, settings::Name(Level::Medium)); }
void MenuManager::GraphicHigh() { Choose(settings::kGraphic, settings::Name(Level::High)); }
void MenuManager::TrafficLow() { Choose(settings::kTraffic, settings::Name(Level::Low)); }
void MenuManager::TrafficMedium() { Choose(settings::kTraffic, settings::Name(Level::Medium)); }
void MenuManager::TrafficHigh() { Choose(settings::kTraffic, settings::Name(Level::High)); }

// --- outside pages ---

void MenuManager::TombolRate() {
    // The application's own identifier completes the address, so the page opened follows the
    // package name of the build.
    jl::Application::OpenURL(Config::StoreDetails + jl::Application::identifier());
}
void MenuManager::TombolMore() { jl::Application::OpenURL(Config::DeveloperPage); }
void MenuManager::TombolInstagram() { jl::Application::OpenURL(Config::InstagramPage); }
void MenuManager::TombolYoutube() { jl::Application::OpenURL(Config::YoutubeChannel); }

void MenuManager::Reflect(jl::TypeBuilder<MenuManager>& b) {
    // async and m_advertHandler exist only while the menu runs and are not registered.
    b.Field("CanvasSettings", &MenuManager::CanvasSettings)
        .Field("CanvasGarage", &MenuManager::CanvasGarage)
        .Field("CanvasCustom", &MenuManager::CanvasCustom)
        .Field("CanvasMap", &MenuManager::CanvasMap)
        .Field("CanvasLoading", &MenuManager::CanvasLoading)
        .Field("Uang", &MenuManager::Uang)
        .Field("Judul", &MenuManager::Judul)
        .Field("Play", &MenuManager::Play)
        .Field("Buy", &MenuManager::Buy)
        .Field("Shop", &MenuManager::Shop)
        .Field("vehicleNameText", &MenuManager::vehicleNameText)
        .Field("vehiclePriceText", &MenuManager::vehiclePriceText)
        .Field("screenFade", &MenuManager::screenFade)
        .Field("audioSource", &MenuManager::audioSource)
        .Field("kliksound", &MenuManager::kliksound)
        .Field("loadingBar", &MenuManager::loadingBar)
        .Field("RespawnPoint", &MenuManager::RespawnPoint)
        .Field("ID", &MenuManager::ID)
        .Field("vehicleNames", &MenuManager::vehicleNames)
        .Field("Values", &MenuManager::Values)
        .Field("vehicles", &MenuManager::vehicles)
        .Field("vehicleMaterial", &MenuManager::vehicleMaterial)
        .Field("vehicleRims", &MenuManager::vehicleRims)
        .Field("vehicleLivery", &MenuManager::vehicleLivery)
        .Field("rewarded", &MenuManager::rewarded)
        .Field("reload", &MenuManager::reload)
        .Field("picker", &MenuManager::picker)
        .Field("LiveryShop", &MenuManager::LiveryShop)
        .Field("LiveryNumber", &MenuManager::LiveryNumber)
        .Field("LiveryText", &MenuManager::LiveryText)
        .Field("RewardedMoney", &MenuManager::RewardedMoney)
        .Field("RewardedLivery", &MenuManager::RewardedLivery)
        .Field("sapi", &MenuManager::sapi)
        .Field("CanvasHome", &MenuManager::CanvasHome)
        .Field("HomeExtras", &MenuManager::HomeExtras)
        .Field("gallery", &MenuManager::gallery)
        .Field("LoadingText", &MenuManager::LoadingText);
    // Handlers defined in the showroom and livery sources are registered here as well, so a new
    // one there needs an entry in this list. TotalBayar, ImageLoaded, onRewardedVideoEvent and the
    // two routines are called from code and have none.
    b.Method("PlayAudio", &MenuManager::PlayAudio)
        .Method("TombolHome", &MenuManager::TombolHome)
        .Method("TombolSettings", &MenuManager::TombolSettings)
        .Method("TombolGarage", &MenuManager::TombolGarage)
        .Method("TombolCustom", &MenuManager::TombolCustom)
        .Method("TombolMap", &MenuManager::TombolMap)
        .Method("TombolLoading", &MenuManager::TombolLoading)
        .Method("TombolPlay", &MenuManager::TombolPlay)
        .Method("TombolFreePractice", &MenuManager::TombolFreePractice)
        .Method("GantiScenePlay", &MenuManager::GantiScenePlay)
        .Method("GantiScene", &MenuManager::GantiScene)
        .Method("KontrolTombol", &MenuManager::KontrolTombol)
        .Method("KontrolTilt", &MenuManager::KontrolTilt)
        .Method("KontrolSetir", &MenuManager::KontrolSetir)
        .Method("GraphicLow", &MenuManager::GraphicLow)
        .Method("GraphicMedium", &MenuManager::GraphicMedium)
        .Method("GraphicHigh", &MenuManager::GraphicHigh)
        .Method("TrafficLow", &MenuManager::TrafficLow)
        .Method("TrafficMedium", &MenuManager::TrafficMedium)
        .Method("TrafficHigh", &MenuManager::TrafficHigh)
        .Method("TombolRate", &MenuManager::TombolRate)
        .Method("TombolMore", &MenuManager::TombolMore)
        .Method("TombolInstagram", &MenuManager::TombolInstagram)
        .Method("TombolYoutube", &MenuManager::TombolYoutube)
        .Method("NextCar", &MenuManager::NextCar)
        .Method("PrevCar", &MenuManager::PrevCar)
        .Method("SelectCar", &MenuManager::SelectCar)
        .Method("BuyCar", &MenuManager::BuyCar)
        .Method("FreeMoney", &MenuManager::FreeMoney)
        .Method("Hapus", &MenuManager::Hapus)
        .Method("ManagemenLivery", &MenuManager::ManagemenLivery)
        .Method("PasangLivery", &MenuManager::PasangLivery)
        .Method("BeliLivery", &MenuManager::BeliLivery)
        .Method("AdsLivery", &MenuManager::AdsLivery)
        .Method("CariGambarBody", &MenuManager::CariGambarBody)
        .Method("ResetLivery", &MenuManager::ResetLivery)
        .Method("StartPaint", &MenuManager::StartPaint);
}
JL_REGISTER(MenuManager)
