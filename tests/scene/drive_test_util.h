// Building blocks of the driving-scene tests: vehicle templates and scenes from JSON text, on
// the real engine with the headless runner.
#pragma once

#include "support/process_state.h"
#include "support/scene_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/loader.h"
#include "engine/world.h"
#include "input/game_input.h"
#include "input/setir.h"
#include "platform/adverts.h"
#include "platform/assets.h"
#include "platform/prefs.h"
#include "scene/game_manager.h"
#include "scene/keuangan.h"

namespace drive_test {

// A vehicle template registered under path, built from {"objects": [ one object ]}.
inline jl::Prefab* AddTemplate(const std::string& path, const std::string& objectJson) {
    // Filled by the build with the top-level objects; the first one becomes the template's root.
    std::vector<jl::GameObject*> roots;
    const std::string text = R"({"objects": [)" + objectJson + "]}";
    // Not a fatal assertion, as the function returns a value; a build that yields no object ends
    // in null instead.
    EXPECT_TRUE(jl::BuildFromText(jl::World::Templates(), text, path, roots)) << path;
    if (roots.empty()) return nullptr;
    // The asset store takes ownership of the prefab, and the returned pointer is only borrowed.
    // Its root object lives in the template world, not in the scene.
    return jl::Assets::Add<jl::Prefab>(path, std::make_unique<jl::Prefab>(roots[0]));
}

// Builds and activates a scene from {"objects": [...]} text.
inline std::vector<jl::GameObject*> Build(const std::string& objectsJson) {
    return jl::test::BuildObjects(objectsJson, "test scene");
}

using jl::test::Named;

// Null when the object has no such component, so callers can assert on the result.
template <class T>
T* Find(const std::string& objectName) {
    jl::GameObject* o = Named(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}

// The lamp, door and wiper parts of a vehicle, with the real lamp materials.
inline std::string VehicleParts(bool doors = true, bool wiper = true) {
    // The names after # must match the ids in VehicleChildren, or the references have nothing to
    // bind to. The text is a run of components without a comma at the end; the optional parts
    // below bring their own leading comma, so any combination stays valid JSON.
    std::string parts = R"(
      { "type": "VehicleLamp",
        "LampuDepan": "#front", "LampuBelakang": "#rear", "LampuBelakangG": "#rearG",
        "LampuRetingKiri": "#indFL", "LampuRetingKiriG": "#indRL",
        "LampuRetingKanan": "#indFR", "LampuRetingKananG": "#indRR",
        "StroboLamp": "#strobe1", "StroboList": "#strobe2",
        "LampuNyalaDepan": "#lightFront", "LampuNyalaBelakang": "#lightRear",
        "LampuJauh": "#highBeam", "Reting": "#reting",
        "LampuMati": "vehicles/materials/LampuMati", "LampuKuning": "vehicles/materials/LampuKuning",
        "LampuMerah": "vehicles/materials/LampuMerah", "LampuPutih": "vehicles/materials/LampuPutih",
        "LampuStroboOff": "vehicles/materials/LampuStroboOff",
        "LampuStroboOn": "vehicles/materials/LampuStroboOn" })";
    if (doors)
        parts += R"(,
      { "type": "VehicleDoors", "PintuKiri": "#dKiri", "PintuDouble1": "#dDouble1",
        "PintuDouble2": "#dDouble2", "PintuKanan": "#dKanan", "PintuAtas": "#dAtas",
        "PintuBawah": "#dBawah" })";
    if (wiper)
        parts += R"(,
      { "type": "VehicleWiper", "WiperKiri": "#wiperL", "WiperKanan": "#wiperR",
        "SuaraWiper": "#wiperSound" })";
    return parts;
}

inline std::string VehicleChildren() {
    // The id doubles as the object's name, so a lamp can be referred to from the JSON and found by
    // name in a test. It starts with the LampuMati material.
    auto lamp = [](const char* id) {
        return std::string(R"({ "id": ")") + id + R"(", "name": ")" + id +
               R"(", "components": [ { "type": "MeshRenderer",
                 "materials": ["vehicles/materials/LampuMati"] } ] })";
    };
    std::string c;
    for (const char* id :
         {"front", "rear", "rearG", "indFL", "indRL", "indFR", "indRR", "strobe1", "strobe2"})
        c += lamp(id) + ",";
    // Three doors start already turned, by 10, -20 and 5 degrees, so code that takes every door to
    // start at zero gives a visibly different result. The list ends without a comma because the
    // caller closes the array after it.
    c += R"(
      { "id": "lightFront", "name": "lightFront", "active": false },
      { "id": "lightRear", "name": "lightRear", "active": false },
      { "id": "highBeam", "name": "highBeam", "active": false },
      { "id": "reting", "name": "reting", "active": false },
      { "id": "dKiri", "name": "dKiri", "rotation": [0, 10, 0] },
      { "id": "dDouble1", "name": "dDouble1" },
      { "id": "dDouble2", "name": "dDouble2", "rotation": [0, -20, 0] },
      { "id": "dKanan", "name": "dKanan" },
      { "id": "dAtas", "name": "dAtas", "rotation": [5, 0, 0] },
      { "id": "dBawah", "name": "dBawah" },
      { "id": "wiperL", "name": "wiperL",
        "components": [ { "type": "Animator", "enabled": false, "controller": "anim/wiper" } ] },
      { "id": "wiperR", "name": "wiperR",
        "components": [ { "type": "Animator", "enabled": false, "controller": "anim/wiper" } ] },
      { "id": "wiperSound", "name": "wiperSound", "active": false })";
    return c;
}

// A light vehicle: a body that floats (no gravity), no wheels.
inline std::string TestVehicle(const std::string& name, bool doors = true, bool wiper = true) {
    // The name goes into the JSON as it is, so it must not contain quotes or backslashes. Leaving
    // out doors or wiper drops just their components: the child objects are built in any case. As
    // in the real templates, CarInput starts disabled.
    return R"({ "name": ")" + name + R"(", "tag": "Player",
      "components": [
        { "type": "Rigidbody", "mass": 1000, "useGravity": false },
        { "type": "BoxCollider", "size": [1.8, 1.4, 4.4] },
        { "type": "VehicleController" },
        { "type": "VehicleAudio" },
        { "type": "CarInput", "enabled": false },)" +
           VehicleParts(doors, wiper) + R"(],
      "children": [)" +
           VehicleChildren() + "]}";
}

// The HUD objects the controller refers to, with the fields that bind them.
inline std::string HudObjects() {
    // The ids are what HudFields refers to, so the two texts must change together. The indicators
    // start in an unusual colour, 0.5, 0.6, 0.7, 0.8, which makes it easy to tell whether it was
    // kept or restored. There is no comma at the end.
    return R"(
    { "id": "IndRetingKiri", "name": "IndRetingKiri",
      "components": [ { "type": "Image", "color": [0.5, 0.6, 0.7, 0.8] } ] },
    { "id": "IndRetingKanan", "name": "IndRetingKanan",
      "components": [ { "type": "Image", "color": [0.5, 0.6, 0.7, 0.8] } ] },
    { "id": "IndLampu", "name": "IndLampu", "components": [ { "type": "Image" } ] },
    { "id": "IndLampuJauh", "name": "IndLampuJauh", "components": [ { "type": "Image" } ] },
    { "id": "IndParkir", "name": "IndParkir", "components": [ { "type": "Image" } ] },
    { "id": "ParkingTarget", "name": "ParkingTarget", "components": [ { "type": "Image" } ] },
    { "id": "Uang", "name": "Uang", "components": [ { "type": "Text" } ] },
    { "id": "screenFade", "name": "screenFade",
      "components": [ { "type": "Image", "color": [0, 0, 0, 0] } ] },
    { "id": "PanelSembunyi", "name": "PanelSembunyi",
      "components": [ { "type": "CanvasGroup", "alpha": 1 } ] },
    { "id": "PanelTopMenu", "name": "PanelTopMenu" },
    { "id": "PanelKontrol", "name": "PanelKontrol" },
    { "id": "PanelFinish", "name": "PanelFinish", "active": false },
    { "id": "PanelFailed", "name": "PanelFailed", "active": false },
    { "id": "Shop", "name": "Shop", "active": false })";
}

inline std::string HudFields() {
    // A bare list of fields to be placed inside the GameManager component, with no braces and no
    // comma at the end. Whatever is appended to it must therefore begin with a comma.
    return R"("IndRetingKiri": "#IndRetingKiri", "IndRetingKanan": "#IndRetingKanan",
      "IndLampu": "#IndLampu", "IndLampuJauh": "#IndLampuJauh", "IndParkir": "#IndParkir",
      "ParkingTarget": "#ParkingTarget", "Parking_On": "hud/parking_on",
      "Parking_Off": "hud/parking_off", "Uang": "#Uang", "screenFade": "#screenFade",
      "PanelSembunyi": "#PanelSembunyi", "PanelTopMenu": "#PanelTopMenu",
      "PanelKontrol": "#PanelKontrol", "PanelFinish": "#PanelFinish",
      "PanelFailed": "#PanelFailed", "Shop": "#Shop")";
}

// Class-level state of the game that tests in one process must not carry over.
inline void ResetGameState() {
    jl::test::FreshProcessState();
    // Set after the reset, so each test starts in the mode that needs no countdown and no tap to
    // finish an advert.
    jl::Adverts::SetMode(jl::AdvertMode::Instant);
}

// A scene with a GameManager driving a test vehicle created at the origin. One per engine.
class Drive {
public:
    explicit Drive(float frameTime = 1.0f / 50) : run(frameTime) {  // one physics step a frame
        ResetGameState();
        // Stored before Start builds the scene, so the manager already finds the game type when it
        // starts.
        jl::Prefs::SetString("GameType", "FreePractice");
        AddTemplate("test/scene/vehicle", TestVehicle("Vehicle"));
        // The same vehicle without the door and wiper components, for checking that the manager
        // copes when they are absent.
        AddTemplate("test/scene/bare", TestVehicle("Bare", false, false));
    }
    // Runs before the members are destroyed, so advert work still in progress finishes while the
    // engine exists.
    ~Drive() { jl::Adverts::WaitIdle(); }

    // extraFields: more GameManager fields; extraObjects: more scene objects. Runs one frame.
    GameManager* Start(const std::string& vehicle = "test/scene/vehicle",
                       const std::string& extraFields = "", const std::string& extraObjects = "") {
        // The vehicle path is put between quotes, so it is one template path and not a JSON list.
        // Both extra texts follow finished lists and must start with a comma: an extra field is
        // written as a comma, then its name and value. The spawn object has no position, which
        // puts the vehicle at the origin.
        Build(R"({ "id": "gm", "name": "GameController", "tag": "GameController",
                   "components": [ { "type": "GameManager", "Vehicle": [")" +
              vehicle + R"("], "Spawnpoint1": "#spawn", )" + HudFields() + extraFields +
              R"( } ] },
                 { "id": "spawn", "name": "Spawn" },)" +
              HudObjects() + extraObjects);
        // Looked up before the first frame, so the pointer is kept even when that frame changes
        // the scene.
        gm = Find<GameManager>("GameController");
        run.Step(1);
        return gm;
    }

    jl::HeadlessRunner run;
    GameManager* gm = nullptr;
};

// Fixture form of Drive: GoogleTest makes a new fixture for each test, so each one gets its own
// engine and reset state. The scene is not built until the test calls Start, which leaves room to
// change preferences or add templates first.
class DriveScene : public ::testing::Test {
protected:
    GameManager* Start(const std::string& vehicle = "test/scene/vehicle",
                       const std::string& extraFields = "", const std::string& extraObjects = "") {
        gm = d.Start(vehicle, extraFields, extraObjects);
        return gm;
    }
    Drive d;
    // Bound to a member of d, so it has to be declared after d.
    jl::HeadlessRunner& run = d.run;
    // Null until Start has run.
    GameManager* gm = nullptr;
};

}  // namespace drive_test
