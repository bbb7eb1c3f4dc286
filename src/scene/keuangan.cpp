/*
 * Keeps the balance in two places, the preferences and an atomic copy, and changes both under one
 * lock. Each change computes the new copy first and then calls SaveCurrency, which writes that
 * copy to the store. FormatN0 stands apart: it only turns a number into text.
 */
#include "scene/keuangan.h"

#include <mutex>

#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

namespace {

const std::string kKey(settings::kCurrency);

// Held across each read-modify-write of the balance (main thread and advert thread).
std::recursive_mutex& WalletLock() {
    // Recursive because the methods call SaveCurrency, which locks again, while they hold it; a
    // plain mutex would deadlock there.
    static std::recursive_mutex m;
    return m;
}

// Sums that leave the 32-bit range stop at its ends instead of wrapping to the other sign.
int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t Keuangan::startingCurrency = 10000;
std::atomic<int32_t> Keuangan::currency{0};

void Keuangan::LoadCurrency() {
    std::lock_guard lock(WalletLock());
    // Tests for the key, not for a zero balance, so a player who has spent everything is not given
    // the starting money again.
    if (!jl::Prefs::HasKey(kKey)) {
        currency = startingCurrency;
        SaveCurrency();
        return;
    }
    currency = jl::Prefs::GetInt(kKey, currency);
}

void Keuangan::SaveCurrency() {
    std::lock_guard lock(WalletLock());
    jl::Prefs::SetInt(kKey, currency);
}

void Keuangan::AddCurrency(int32_t amount) {
    std::lock_guard lock(WalletLock());
    // Adds in 64 bits, so that Saturate sees the true sum: 2147483647 + 1 stays at 2147483647.
    currency = Saturate(int64_t{jl::Prefs::GetInt(kKey, currency)} + amount);
    SaveCurrency();
}

void Keuangan::DeductCurrency(int32_t amount) {
    std::lock_guard lock(WalletLock());
    currency = Saturate(int64_t{currency} - amount);
    SaveCurrency();
}

bool Keuangan::Spend(int32_t amount, int32_t required) {
    std::lock_guard lock(WalletLock());
    const int32_t balance = jl::Prefs::GetInt(kKey, currency);
    // A negative amount would add money. With 500 stored, a price of 300 passes if required is 500
    // but fails if it is 600.
    if (amount < 0 || balance < required || balance < amount) return false;
    currency = balance - amount;
    SaveCurrency();
    return true;
}

void Keuangan::ClearData() {
    std::lock_guard lock(WalletLock());
    // Empties the whole store, not just the balance.
    jl::Prefs::DeleteAll();
    currency = startingCurrency;
    SaveCurrency();
    jl::LogInfo("Uang Di reset");
}

std::string FormatN0(int64_t value) {
    const bool negative = value < 0;
    // Through unsigned so the most negative value has a magnitude too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567, before index
        // 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void Keuangan::Reflect(jl::TypeBuilder<Keuangan>& b) {}
JL_REGISTER(Keuangan)
