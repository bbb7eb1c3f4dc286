/*
 * Sells and fits body parts for the car on show. A selection list previews the tapped part through
 * the car's PartHolder, then either stores it as fitted when owned or hands it to T_Shop as an
 * offer. T_Shop remembers that offer until BuyItem, which pays through T_Money and only then
 * records ownership and fit. T_Money works on the stored balance, and its own totalMoney is just a
 * copy for display.
 */
#include "garage/part_shop.h"

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "scene/keuangan.h"
#include "settings/settings.h"

namespace {

void SetActive(jl::GameObject* o, bool active) {
    if (o) o->SetActive(active);
}

// Wording for the purchase window, kept apart from KindWord, whose words are part of the store
// keys.
const char* KindLabel(ItemType kind) {
    switch (kind) {
        case ItemType::FrontBumper: return "Front bumper";
        case ItemType::RearBumper: return "Rear bumper";
        case ItemType::SideSkirt: return "Side skirt";
        case ItemType::Rims: return "Rims";
        // Spoiler leaves the switch to reach the final return, which gives the function a result
        // on every path; the lookups in T_Shop do the same.
        case ItemType::Spoiler: break;
    }
    return "Spoiler";
}

// Only the exact kOwned value counts; any other stored number means the part is still locked.
bool Owns(int car, ItemType kind, int id) {
    return jl::Prefs::GetInt(OwnedKey(car, kind, id)) == settings::kOwned;
}

}  // namespace

// --- T_Money ---

std::string T_Money::Format(int money) {
    // Numbers up to 50, including negative ones, skip the grouping: -1234 gives "-1234 $".
    return (money > 50 ? FormatN0(money) : std::to_string(money)) + " $";
}

void T_Money::Awake() {
    audioSource = GetComponent<jl::AudioSource>();
    totalMoney = jl::Prefs::GetInt(std::string(settings::kCurrency));
    UpdateDisplay();
}

void T_Money::Update() {
    const int stored = jl::Prefs::GetInt(std::string(settings::kCurrency));
    // Polling catches changes made elsewhere in the menu, and the text is rebuilt only when the
    // balance differs from the copy.
    if (stored == totalMoney) return;
    totalMoney = stored;
    UpdateDisplay();
}

int T_Money::GetMoney() {
    totalMoney = jl::Prefs::GetInt(std::string(settings::kCurrency));
    return totalMoney;
}

bool T_Money::ChangeMoney(int value) {
    bool done = true;
    // The sign picks the path: 200 is added, while -1500 asks Spend for 1500 and may be refused.
    // Zero counts as an addition, so a free part always goes through.
    if (value >= 0)
        Keuangan::AddCurrency(value);
    else
        done = Keuangan::Spend(-value, -value);
    // Read back rather than calculated, so the copy also includes changes made by others. The text
    // is redrawn here because Update will then find no difference.
    totalMoney = jl::Prefs::GetInt(std::string(settings::kCurrency));
    UpdateDisplay();
    return done;
}

void T_Money::UpdateDisplay() {
    if (totalMoneyText) totalMoneyText->text = Format(totalMoney);
}

void T_Money::PlayAudio(int id) {
    jl::AudioClip* clip = id != 0 ? errorClip : buyClip;
    if (audioSource && clip) audioSource->PlayOneShot(clip);
}

void T_Money::Reflect(jl::TypeBuilder<T_Money>& b) {
    b.Field("totalMoney", &T_Money::totalMoney)
        .Field("totalMoneyText", &T_Money::totalMoneyText)
        .Field("showOfferWindow", &T_Money::showOfferWindow)
        .Field("audioSource", &T_Money::audioSource)
        .Field("buyClip", &T_Money::buyClip)
        .Field("errorClip", &T_Money::errorClip);
}
JL_REGISTER(T_Money)

// --- T_Shop ---

std::vector<int>& T_Shop::Prices(ItemType kind) {
    switch (kind) {
        case ItemType::FrontBumper: return FrontBumperPrice;
        case ItemType::RearBumper: return RearBumperPrice;
        case ItemType::SideSkirt: return SideSkirtPrice;
        case ItemType::Rims: return RimsPrice;
        case ItemType::Spoiler: break;
    }
    return SpoilerPrice;
}

std::vector<jl::GameObject*>& T_Shop::Locks(ItemType kind) {
    switch (kind) {
        case ItemType::FrontBumper: return FrontBumperLocks;
        case ItemType::RearBumper: return RearBumperLocks;
        case ItemType::SideSkirt: return SideSkirtLocks;
        case ItemType::Rims: return RimsLocks;
        case ItemType::Spoiler: break;
    }
    return SpoilerLocks;
}

std::vector<jl::Text*>& T_Shop::PriceTexts(ItemType kind) {
    switch (kind) {
        case ItemType::FrontBumper: return FrontBumperPriceTexts;
        case ItemType::RearBumper: return RearBumperPriceTexts;
        case ItemType::SideSkirt: return SideSkirtPriceTexts;
        case ItemType::Rims: return RimsPriceTexts;
        case ItemType::Spoiler: break;
    }
    return SpoilerPriceTexts;
}

int T_Shop::PriceOf(ItemType kind, int id) {
    const std::vector<int>& prices = Prices(kind);
    // -1 stands for "not sold" because 0 is a valid price, that of a free part.
    return id >= 0 && id < int(prices.size()) ? prices[id] : -1;
}

void T_Shop::Offer(int car, ItemType kind, int id) {
    // These three fields are what BuyItem later acts on, so a new offer replaces the earlier one.
    carID = car;
    itemID = id;
    itemType = kind;
    // Alternatives count from 0 but are shown from 1: id 2 at 1500 reads "Spoiler 3: 1,500 $". A
    // missing price, -1, is shown as 0.
    if (windowText)
        windowText->text = std::string(KindLabel(kind)) + " " + std::to_string(id + 1) + ": " +
                           T_Money::Format(std::max(PriceOf(kind, id), 0));
    SetActive(shopWindow, true);
}

void T_Shop::BuyItem() {
    const int price = PriceOf(itemType, itemID);
    // Must be refused before the payment: negating -1 would make ChangeMoney add 1 to the balance
    // instead of taking money.
    if (price < 0) {
        jl::LogWarning("shop: no {} {} to sell", KindWord(itemType), itemID);
    } else if (!tMoney || !tMoney->ChangeMoney(-price)) {
        // Reached without a T_Money or with too little money; only the second case has a sound and
        // an offer window to show.
        if (tMoney) {
            tMoney->PlayAudio(1);
            SetActive(tMoney->showOfferWindow, true);
        }
    } else {
        // The payment has succeeded by now. The part is stored as owned and as fitted, and Select
        // already made it visible before the offer.
        jl::Prefs::SetInt(OwnedKey(carID, itemType, itemID), settings::kOwned);
        jl::Prefs::SetInt(FittedKey(carID, itemType), itemID);
        std::vector<jl::GameObject*>& locks = Locks(itemType);
        // Only the upper bound needs a check, since a price of 0 or more proves itemID is not
        // negative. The lock is hidden here because the list refreshes its locks only on
        // UpdateLocks.
        if (itemID < int(locks.size())) SetActive(locks[itemID], false);
        tMoney->PlayAudio(0);
    }
    // The purchase window closes whatever the outcome, including a refused payment.
    SetActive(shopWindow, false);
}

void T_Shop::ShowWindow(bool state) {
    SetActive(shopWindow, state);
}

void T_Shop::Reflect(jl::TypeBuilder<T_Shop>& b) {
    b.Field("shopWindow", &T_Shop::shopWindow)
        .Field("carID", &T_Shop::carID)
        .Field("itemID", &T_Shop::itemID)
        .Field("itemType", &T_Shop::itemType)
        .Field("FrontBumperPrice", &T_Shop::FrontBumperPrice)
        .Field("FrontBumperLocks", &T_Shop::FrontBumperLocks)
        .Field("FrontBumperPriceTexts", &T_Shop::FrontBumperPriceTexts)
        .Field("RearBumperPrice", &T_Shop::RearBumperPrice)
        .Field("RearBumperLocks", &T_Shop::RearBumperLocks)
        .Field("RearBumperPriceTexts", &T_Shop::RearBumperPriceTexts)
        .Field("SideSkirtPrice", &T_Shop::SideSkirtPrice)
        .Field("SideSkirtLocks", &T_Shop::SideSkirtLocks)
        .Field("SideSkirtPriceTexts", &T_Shop::SideSkirtPriceTexts)
        .Field("RimsPrice", &T_Shop::RimsPrice)
        .Field("RimsLocks", &T_Shop::RimsLocks)
        .Field("RimsPriceTexts", &T_Shop::RimsPriceTexts)
        .Field("SpoilerPrice", &T_Shop::SpoilerPrice)
        .Field("SpoilerLocks", &T_Shop::SpoilerLocks)
        .Field("SpoilerPriceTexts", &T_Shop::SpoilerPriceTexts)
        .Field("tMoney", &T_Shop::tMoney)
        .Field("windowText", &T_Shop::windowText);
    b.Method("BuyItem", &T_Shop::BuyItem).Method("ShowWindow", &T_Shop::ShowWindow);
}
JL_REGISTER(T_Shop)

// --- selection lists ---

void PartSelection::Start() {
    if (!tShop) return;
    const std::vector<int>& prices = tShop->Prices(kind());
    const std::vector<jl::Text*>& texts = tShop->PriceTexts(kind());
    // Stops at the shorter list, so a text without a price keeps its content. These are plain
    // numbers, without the grouping and "$" of the purchase window.
    for (size_t i = 0; i < texts.size() && i < prices.size(); ++i)
        if (texts[i]) texts[i]->text = std::to_string(prices[i]);
}

void PartSelection::OnEnable() {
    UpdateLocks();
}

void PartSelection::UpdateLocks() {
    PartHolder* holder = PartHolder::OfPlayer(kind());
    // Called even with a null holder, so the list drops its pointer to a car that is gone.
    Keep(holder);
    if (!tShop) return;
    std::vector<jl::GameObject*>& locks = tShop->Locks(kind());
    // The price list sets how many alternatives exist; lock icons beyond it are left as they are.
    // With no car on show, every lock in range appears.
    const int count = int(tShop->Prices(kind()).size());
    for (int i = 0; i < count && i < int(locks.size()); ++i)
        SetActive(locks[i], !(holder && Owns(holder->carID, kind(), i)));
}

void PartSelection::Select(int id) {
    // Ownership is that of the car on show now: a holder kept from an earlier car would let
    // this car fit a part it never paid for.
    PartHolder* holder = PartHolder::OfPlayer(kind());
    Keep(holder);
    if (!holder) return;
    // Shown before the ownership check so that the player sees the part while deciding. An unowned
    // part is not stored, so the car returns to its fitted part when it is next created.
    holder->Show(id, true);
    if (Owns(holder->carID, kind(), id)) {
        // An owned part is fitted at once, and closing the window withdraws an offer still open
        // for another alternative.
        jl::Prefs::SetInt(FittedKey(holder->carID, kind()), id);
        if (tShop) tShop->ShowWindow(false);
    } else if (tShop) {
        // Passes on the index of the car on show, so the purchase is recorded for that car even if
        // another is shown before BuyItem.
        tShop->Offer(holder->carID, kind(), id);
    }
}

void PartSelection::Reflect(jl::TypeBuilder<PartSelection>& b) {
    b.Field("tShop", &PartSelection::tShop).Method("UpdateLocks", &PartSelection::UpdateLocks);
}
JL_REGISTER(PartSelection)

void T_FrontBumperSelection::Reflect(jl::TypeBuilder<T_FrontBumperSelection>& b) {
    // Keep overwrites this pointer whenever the tab is enabled or a part is selected, so a value
    // assigned beforehand does not last. The other four lists behave the same way.
    b.Field("FrontBumpers", &T_FrontBumperSelection::FrontBumpers);
    b.Method("SelectFrontBumper", &T_FrontBumperSelection::SelectFrontBumper);
}
JL_REGISTER(T_FrontBumperSelection)

void T_RearBumperSelection::Reflect(jl::TypeBuilder<T_RearBumperSelection>& b) {
    b.Field("RearBumpers", &T_RearBumperSelection::RearBumpers);
    b.Method("SelectRearBumper", &T_RearBumperSelection::SelectRearBumper);
}
JL_REGISTER(T_RearBumperSelection)

void T_SideSkirtSelection::Reflect(jl::TypeBuilder<T_SideSkirtSelection>& b) {
    b.Field("SideSkirts", &T_SideSkirtSelection::SideSkirts);
    b.Method("SelectSideSkirt", &T_SideSkirtSelection::SelectSideSkirt);
}
JL_REGISTER(T_SideSkirtSelection)

void T_SpoilerSelection::Reflect(jl::TypeBuilder<T_SpoilerSelection>& b) {
    b.Field("spoilers", &T_SpoilerSelection::spoilers);
    b.Method("SelectSpoiler", &T_SpoilerSelection::SelectSpoiler);
}
JL_REGISTER(T_SpoilerSelection)

void T_RingSelection::Reflect(jl::TypeBuilder<T_RingSelection>& b) {
    b.Field("rings", &T_RingSelection::rings);
    // Goes through the shared Select with kind Rims, so OfPlayer finds the car's T_Rings and the
    // id picks a whole set of rims.
    b.Method("SelectRing", &T_RingSelection::SelectRing);
}
JL_REGISTER(T_RingSelection)
