// The body-kit shop of the customisation panel: one selection list per kind (a button per
// alternative, with its price and lock icon), the purchase window (T_Shop) and the money display
// (T_Money).
//
// Ownership and the fitted alternative live only in the store, under keys that put the car index
// first. Every check and payment is made on the stored balance, so purchases elsewhere in the
// menu (cars, liveries, rewards) are never overwritten by an old copy of it.
#pragma once

#include <string>
#include <vector>

#include "garage/part_holders.h"
#include "platform/audio.h"
#include "platform/ui.h"

class T_Money : public jl::Component {
    JL_COMPONENT(T_Money, jl::Component)
    int totalMoney = 0;  // follows "Currency"
    jl::Text* totalMoneyText = nullptr;
    jl::GameObject* showOfferWindow = nullptr;  // shown when money is short
    jl::AudioSource* audioSource = nullptr;
    jl::AudioClip* buyClip = nullptr;
    jl::AudioClip* errorClip = nullptr;

    int GetMoney();  // the stored balance
    // Adds value to the stored balance; a negative value (a payment) only when the balance covers
    // it, false otherwise and nothing changes.
    bool ChangeMoney(int value);
    void UpdateDisplay();
    void PlayAudio(int id);  // 0 the buy sound, anything else the error sound
    // "50 $", "1,234 $", "0 $": digits grouped by thousands above 50.
    static std::string Format(int money);

protected:
    void Awake() override;
    void Update() override;
};

class T_Shop : public jl::Component {
    JL_COMPONENT(T_Shop, jl::Component)
    jl::GameObject* shopWindow = nullptr;
    int carID = 0;
    int itemID = 0;
    ItemType itemType = ItemType::FrontBumper;
    std::vector<int> FrontBumperPrice;
    std::vector<jl::GameObject*> FrontBumperLocks;
    std::vector<jl::Text*> FrontBumperPriceTexts;
    std::vector<int> RearBumperPrice;
    std::vector<jl::GameObject*> RearBumperLocks;
    std::vector<jl::Text*> RearBumperPriceTexts;
    std::vector<int> SideSkirtPrice;
    std::vector<jl::GameObject*> SideSkirtLocks;
    std::vector<jl::Text*> SideSkirtPriceTexts;
    std::vector<int> RimsPrice;
    std::vector<jl::GameObject*> RimsLocks;
    std::vector<jl::Text*> RimsPriceTexts;
    std::vector<int> SpoilerPrice;
    std::vector<jl::GameObject*> SpoilerLocks;
    std::vector<jl::Text*> SpoilerPriceTexts;
    T_Money* tMoney = nullptr;
    jl::Text* windowText = nullptr;  // "Spoiler 3 for 1,500 $"

    void BuyItem();
    void ShowWindow(bool state);
    // Opens the purchase window for alternative `id` of a kind, for car `car`.
    void Offer(int car, ItemType kind, int id);

    std::vector<int>& Prices(ItemType kind);
    std::vector<jl::GameObject*>& Locks(ItemType kind);
    std::vector<jl::Text*>& PriceTexts(ItemType kind);
    int PriceOf(ItemType kind, int id);  // −1 when the shop has no such alternative
};

// A tab's list of alternatives of one kind.
class PartSelection : public jl::Component {
    JL_COMPONENT(PartSelection, jl::Component)
    T_Shop* tShop = nullptr;

    virtual ItemType kind() const = 0;
    // Shows each alternative's lock unless the shown car owns it.
    void UpdateLocks();
    // Fits alternative `id` when the shown car owns it, else shows it and offers it.
    void Select(int id);

protected:
    void Start() override;     // the prices, once
    void OnEnable() override;  // the locks, each time the tab shows (the car may have changed)
    virtual void Keep(PartHolder* holder) = 0;
};

class T_FrontBumperSelection : public PartSelection {
    JL_COMPONENT(T_FrontBumperSelection, PartSelection)
    T_FrontBumper* FrontBumpers = nullptr;
    ItemType kind() const override { return ItemType::FrontBumper; }
    void SelectFrontBumper(int id) { Select(id); }

protected:
    void Keep(PartHolder* h) override { FrontBumpers = dynamic_cast<T_FrontBumper*>(h); }
};

class T_RearBumperSelection : public PartSelection {
    JL_COMPONENT(T_RearBumperSelection, PartSelection)
    T_RearBumper* RearBumpers = nullptr;
    ItemType kind() const override { return ItemType::RearBumper; }
    void SelectRearBumper(int id) { Select(id); }

protected:
    void Keep(PartHolder* h) override { RearBumpers = dynamic_cast<T_RearBumper*>(h); }
};

class T_SideSkirtSelection : public PartSelection {
    JL_COMPONENT(T_SideSkirtSelection, PartSelection)
    T_SideSkirt* SideSkirts = nullptr;
    ItemType kind() const override { return ItemType::SideSkirt; }
    void SelectSideSkirt(int id) { Select(id); }

protected:
    void Keep(PartHolder* h) override { SideSkirts = dynamic_cast<T_SideSkirt*>(h); }
};

class T_SpoilerSelection : public PartSelection {
    JL_COMPONENT(T_SpoilerSelection, PartSelection)
    T_Spoiler* spoilers = nullptr;
    ItemType kind() const override { return ItemType::Spoiler; }
    void SelectSpoiler(int id) { Select(id); }

protected:
    void Keep(PartHolder* h) override { spoilers = dynamic_cast<T_Spoiler*>(h); }
};

class T_RingSelection : public PartSelection {
    JL_COMPONENT(T_RingSelection, PartSelection)
    T_Rings* rings = nullptr;
    ItemType kind() const override { return ItemType::Rims; }
    void SelectRing(int id) { Select(id); }

protected:
    void Keep(PartHolder* h) override { rings = dynamic_cast<T_Rings*>(h); }
};
