// The menu scene on the real engine with a fresh in-memory store, as the game loads it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "garage/menu_manager.h"
#include "platform/prefs.h"
#include "platform/scenes.h"
#include "scene/drive_test_util.h"
#include "support/scene_text.h"

namespace menu_test {

inline std::set<std::string> StoredKeys() {
    std::set<std::string> keys;
    for (const jl::PrefEntry& e : jl::Prefs::List()) keys.insert(e.key);
    return keys;
}

inline bool Shown(const std::string& objectName) {
    const jl::GameObject* o = jl::test::Named(objectName);
    EXPECT_NE(o, nullptr) << objectName;
    return o && o->activeInHierarchy();
}

// The car on show (tagged "Player").
inline jl::GameObject* ShownCar() {
    return jl::GameObject::FindWithTag("Player");
}

class MenuScene : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // Loads the menu (again) on the same store and runs its first frame.
    void Open() {
        drive_test::ResetGameState();
        ASSERT_TRUE(run.LoadScene("Menu"));
        run.Step(1);
        jl::GameObject* o = jl::GameObject::Find("MenuManager");
        ASSERT_NE(o, nullptr);
        menu = o->GetComponent<MenuManager>();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override { jl::Adverts::WaitIdle(); }
    // A rewarded video's events delivered, then the menu's next frame.
    void AfterAdvert() {
        jl::Adverts::WaitIdle();
        run.Step(1);
    }

    jl::HeadlessRunner run{1.0f / 50};
    MenuManager* menu = nullptr;
};

}  // namespace menu_test
