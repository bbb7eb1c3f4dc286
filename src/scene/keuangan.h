// The wallet: one money balance shared by every scene, persisted under "Currency".
//
// The settings store is the source of truth; `currency` is a working copy that the scene loops
// reload every frame. The advert plugin credits rewards from its own thread, so every operation
// runs under one lock and the copy is atomic: a reward landing between a frame's reload and a
// purchase is never lost or half-seen.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/scene.h"

class Keuangan : public jl::Component {
    JL_COMPONENT(Keuangan, jl::Component)
    static int32_t startingCurrency;
    static std::atomic<int32_t> currency;

    static void LoadCurrency();
    static void SaveCurrency();
    static void AddCurrency(int32_t amount);
    static void DeductCurrency(int32_t amount);
    // A purchase: takes `amount` (0 or more) from the stored balance if that balance is at least
    // `required`, in one step, so a balance never goes below zero and nothing is bought unpaid.
    static bool Spend(int32_t amount, int32_t required);
    static void ClearData();
};

// A whole number with thousands separators and no fraction digits: 1234567 -> "1,234,567".
std::string FormatN0(int64_t value);
