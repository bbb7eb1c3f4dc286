// The wallet: first load, reload before adding, no reload before deducting, reset, formatting,
// and credits arriving from another thread while the main thread spends.
#include "scene/keuangan.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"

using jl::Prefs;

namespace {

class Wallet : public ::testing::Test {
protected:
    // The balance is a class-level value that outlives a test, so it is zeroed here; gtest builds
    // a new fixture, and with it a new runner, for each test.
    void SetUp() override { Keuangan::currency = 0; }
    jl::HeadlessRunner run;  // an in-memory settings store
};

}  // namespace

TEST_F(Wallet, FirstLoadWritesTheStartingBalanceAndKeepsOtherKeys) {
    // An unrelated key: writing the starting balance must not wipe the rest of the store.
    Prefs::SetInt("FirstRun", 3);
    Keuangan::LoadCurrency();
    EXPECT_EQ(Keuangan::currency, 10000);
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    EXPECT_EQ(Prefs::GetInt("FirstRun"), 3);
}

TEST_F(Wallet, LoadReadsTheStoredBalance) {
    Prefs::SetInt("Currency", 250);
    // A stale copy that the load has to replace with the stored 250.
    Keuangan::currency = 9;
    Keuangan::LoadCurrency();
    EXPECT_EQ(Keuangan::currency, 250);
}

TEST_F(Wallet, AddReloadsFromTheStoreButDeductUsesTheCopy) {
    struct Case {
        bool add;
        int amount, stored, copy, expected;
    };
    // Store and copy disagree on purpose. Adding gives 7000 + 500 = 7500, not 5500; deducting
    // gives 5000 - 1000 = 4000, not 6000. The last case shows that a deduction may take the
    // balance below zero.
    for (const Case c : {Case{true, 500, 7000, 5000, 7500}, Case{false, 1000, 7000, 5000, 4000},
                         Case{false, 1500, 1000, 1000, -500}}) {
        Prefs::SetInt("Currency", c.stored);
        Keuangan::currency = c.copy;
        if (c.add)
            Keuangan::AddCurrency(c.amount);
        else
            Keuangan::DeductCurrency(c.amount);
        EXPECT_EQ(Keuangan::currency, c.expected) << (c.add ? "add " : "deduct ") << c.amount;
        EXPECT_EQ(Prefs::GetInt("Currency"), c.expected);
    }
}

TEST_F(Wallet, AddToAStoreWithoutBalanceStartsFromTheCopy) {
    Keuangan::currency = 300;
    // With no stored balance the copy counts: 300 + 200 = 500. Falling back to the starting
    // balance would give 10200.
    Keuangan::AddCurrency(200);
    EXPECT_EQ(Prefs::GetInt("Currency"), 500);
}

TEST_F(Wallet, SumsBeyondTheIntegerRangeStopAtItsEnds) {
    Prefs::SetInt("Currency", INT32_MAX - 10);
    Keuangan::AddCurrency(500);
    EXPECT_EQ(Keuangan::currency, INT32_MAX);
    // Setting the copy is enough here, because a deduction does not reload from the store.
    Keuangan::currency = INT32_MIN + 5;
    Keuangan::DeductCurrency(100);
    EXPECT_EQ(Prefs::GetInt("Currency"), INT32_MIN);
}

TEST_F(Wallet, ClearDataLeavesOnlyTheStartingBalanceAndLogs) {
    Prefs::SetInt("Currency", 77);
    Prefs::SetString("Setir", "Tilt");
    Prefs::SetInt("Car3", 3);
    Prefs::SetFloat("CamberFL0", 2.5f);
    // Has to exist before ClearData runs, or the message is missed.
    jl::LogCapture cap;
    Keuangan::ClearData();
    const auto all = Prefs::List();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].key, "Currency");
    EXPECT_EQ(Prefs::GetInt("Currency"), 10000);
    EXPECT_EQ(Keuangan::currency, 10000);
    EXPECT_TRUE(cap.Contains("Uang Di reset"));
}

TEST_F(Wallet, CreditsFromAnotherThreadAreNeverLost) {
    Prefs::SetInt("Currency", 100000);
    Keuangan::LoadCurrency();
    constexpr int kRounds = 2000;
    // A credit can land between the reload and the deduction below. The deduction works from the
    // copy, so the credit must have reached the copy as well as the store, or it would be
    // overwritten.
    std::thread adverts([] {
        for (int i = 0; i < kRounds; ++i) Keuangan::AddCurrency(5);
    });
    for (int i = 0; i < kRounds; ++i) {
        Keuangan::LoadCurrency();  // what the scene loop does each frame
        Keuangan::DeductCurrency(3);
    }
    adverts.join();
    // 100000 + 10000 - 6000 = 104000, whatever the interleaving.
    EXPECT_EQ(Prefs::GetInt("Currency"), 100000 + kRounds * 5 - kRounds * 3);
    EXPECT_EQ(Keuangan::currency, Prefs::GetInt("Currency"));
}

TEST(FormatN0, GroupsThousandsWithoutFractionDigits) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // -500 checks that the sign gets no comma after it; INT64_MIN has no positive counterpart, so
    // plain negation would overflow.
    for (const Case c :
         {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{10000, "10,000"},
          Case{1234567, "1,234,567"}, Case{-500, "-500"}, Case{-1500, "-1,500"},
          Case{INT32_MAX, "2,147,483,647"}, Case{INT64_MIN, "-9,223,372,036,854,775,808"}})
        EXPECT_EQ(FormatN0(c.value), c.text);
}
