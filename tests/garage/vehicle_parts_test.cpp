// The garage's cars as templates: every car carries the five body-kit holders with visibly
// different alternatives and the camber component; what the store says is fitted is what a
// newly created vehicle shows, and the camber reaches the wheel colliders and wheel meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "cameras/vehicle_view.h"
#include "engine/engine.h"
#include "garage/part_holders.h"
#include "garage/vehicle_camber.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "scene/wheel_mesh.h"
#include "support/scene_text.h"

using jl::Prefs;

namespace {

// Car indices run from 0 to 5, and each has a template under the path built below.
constexpr int kCars = 6;

std::string TemplatePath(int car) {
    return "vehicles/Vehicle" + std::to_string(car);
}

const jl::Prefab& Template(int car) {
    const jl::Prefab* p = jl::Assets::Load<jl::Prefab>(TemplatePath(car));
    EXPECT_NE(p, nullptr) << TemplatePath(car);
    return *p;
}

// What a part looks like: every mesh below it with its size, material and place.
void Describe(const jl::GameObject& o, std::string& out) {
    // An object adds to the description when it has both a mesh and a renderer. Children are
    // visited either way, so a bare parent still reports the parts beneath it.
    const auto* mesh = o.GetComponent<jl::ProceduralMesh>();
    const auto* renderer = o.GetComponent<jl::Renderer>();
    if (mesh && renderer) {
        // The position is relative to the parent, so a part reads the same wherever the car
        // stands. Sizes and positions are written to two decimals, so a difference that rounding
        // removes does not count as a different look.
        const jl::Vec3 p = o.transform().localPosition(), s = mesh->size;
        out += fmt::format("{} {:.2f},{:.2f},{:.2f} {:.2f},{:.2f},{:.2f} {};", int(mesh->shape),
                           s.x, s.y, s.z, p.x, p.y, p.z,
                           renderer->sharedMaterial() ? renderer->sharedMaterial()->path() : "");
    }
    // Walks the children in order without asking whether they are active, because hidden
    // alternatives have to be described as well.
    for (int i = 0; i < o.transform().childCount(); ++i)
        Describe(o.transform().GetChild(i)->gameObject(), out);
}

// Joins the descriptions of all the objects in one alternative, such as the four rims of a set,
// and skips null entries.
std::string Looks(const std::vector<jl::GameObject*>& parts) {
    std::string out;
    for (const jl::GameObject* p : parts)
        if (p) Describe(*p, out);
    return out;
}

// Brings the five kinds into one form: a list of alternatives, each a list of objects. A rim
// alternative is a whole ring set, while a bumper, skirt or spoiler becomes a list of one.
std::vector<std::vector<jl::GameObject*>> Alternatives(const jl::GameObject& car, ItemType kind) {
    std::vector<std::vector<jl::GameObject*>> out;
    if (kind == ItemType::Rims) {
        const auto* r = car.GetComponent<T_Rings>();
        // A car without T_Rings gives an empty list, which the count check in the template test
        // reports as 0 instead of 5.
        if (r) out = {r->Ring_0, r->Ring_1, r->Ring_2, r->Ring_3, r->Ring_4};
        return out;
    }
    std::vector<jl::GameObject*> list;
    // The car must carry the holder of the kind asked for.
    if (kind == ItemType::FrontBumper) list = car.GetComponent<T_FrontBumper>()->FrontBumpers;
    if (kind == ItemType::RearBumper) list = car.GetComponent<T_RearBumper>()->RearBumpers;
    if (kind == ItemType::SideSkirt) list = car.GetComponent<T_SideSkirt>()->SideSkirts;
    if (kind == ItemType::Spoiler) list = car.GetComponent<T_Spoiler>()->Spoilers;
    for (jl::GameObject* o : list) out.push_back({o});
    return out;
}

constexpr ItemType kKinds[] = {ItemType::FrontBumper, ItemType::RearBumper, ItemType::SideSkirt,
                               ItemType::Rims, ItemType::Spoiler};

// Which alternatives of a kind show on a live car, as "0" or "13" or "".
std::string Shown(const jl::GameObject& car, ItemType kind) {
    std::string out;
    const auto alternatives = Alternatives(car, kind);
    for (size_t i = 0; i < alternatives.size(); ++i) {
        // An alternative with no objects starts as not shown; otherwise the loop over nothing
        // would report it as shown. After that a single null or hidden object is enough to rule
        // out the whole set.
        bool all = !alternatives[i].empty();
        for (const jl::GameObject* o : alternatives[i]) all = all && o && o->activeInHierarchy();
        // The indices are joined without a separator, which stays readable because no kind has
        // more than five alternatives: "03" means 0 and 3.
        if (all) out += std::to_string(i);
    }
    return out;
}

jl::GameObject* CreateCar(jl::HeadlessRunner& run, int car) {
    jl::test::BuildObjects(R"({ "name": "Floor", "position": [0, -0.5, 0],
        "components": [ { "type": "BoxCollider", "size": [60, 1, 60] } ] })");
    jl::GameObject* v = jl::Instantiate(Template(car), jl::Vec3(0, 0.3f, 0), jl::kIdentity);
    run.Step(1);  // the holders read the store before the car's first frame
    return v;
}

}  // namespace

// Literal keys are compared because stored purchases are found by these exact names: another
// format would no longer find them. Index 10 shows that the whole number goes in front, not just
// one digit.
TEST(PartKeys, PutTheCarIndexFirst) {
    EXPECT_EQ(OwnedKey(2, ItemType::Spoiler, 1), "2Spoiler1");
    EXPECT_EQ(FittedKey(2, ItemType::Spoiler), "2SpoilerID");
    EXPECT_EQ(OwnedKey(10, ItemType::FrontBumper, 0), "10FrontBumper0");
    EXPECT_EQ(FittedKey(0, ItemType::Rims), "0RimsID");
    EXPECT_EQ(FittedKey(5, ItemType::SideSkirt), "5SideSkirtID");
    EXPECT_EQ(FittedKey(1, ItemType::RearBumper), "1RearBumperID");
}

TEST(CarTemplates, EachCarriesItsIndexKitsAndCamber) {
    jl::HeadlessRunner run;
    std::set<std::string> kinds;
    for (int car = 0; car < kCars; ++car) {
        // Looks at the template itself without creating a car, so nothing here depends on stored
        // values.
        const jl::GameObject& v = Template(car).root();
        kinds.insert(v.name());
        ASSERT_NE(v.GetComponent<VehicleView>(), nullptr) << car;
        EXPECT_EQ(v.GetComponent<VehicleView>()->carID, car);
        for (ItemType kind : kKinds) {
            const auto alternatives = Alternatives(v, kind);
            // Rims and spoilers come in five alternatives, bumpers and skirts in four.
            const size_t expected = kind == ItemType::Rims || kind == ItemType::Spoiler ? 5 : 4;
            EXPECT_EQ(alternatives.size(), expected) << car << " " << KindWord(kind);
            // Equal descriptions collapse in the set, so five alternatives of which two look alike
            // would leave four entries.
            std::set<std::string> looks;
            for (const auto& a : alternatives) looks.insert(Looks(a));
            EXPECT_EQ(looks.size(), alternatives.size())
                << car << " " << KindWord(kind) << ": two alternatives look the same";
            if (kind == ItemType::Rims) {
                // One rim for each of the four wheels.
                for (const auto& set : alternatives) EXPECT_EQ(set.size(), 4u) << car;
            }
        }
        const auto* camber = v.GetComponent<VehicleCamber>();
        ASSERT_NE(camber, nullptr) << car;
        for (const jl::GameObject* holder :
             {camber->AirSus, camber->WheelFL, camber->WheelFR, camber->WheelRL, camber->WheelRR})
            ASSERT_NE(holder, nullptr) << car;
        // Each wheel holder carries its wheel collider, so the tilt reaches the physics' pose.
        for (const jl::GameObject* holder :
             {camber->WheelFL, camber->WheelFR, camber->WheelRL, camber->WheelRR})
            EXPECT_NE(holder->GetComponentInChildren<jl::WheelCollider>(true), nullptr) << car;
    }
    // Six names from six indices also prove that no two templates share a name.
    EXPECT_EQ(kinds, (std::set<std::string>{"Hatchback", "Sedan", "PickUp", "Minibus", "Bus",
                                            "Truck"}));
}

TEST(CarTemplates, ANewCarShowsTheStoredFit) {
    struct Case {
        int stored;  // −1: absent
        const char* shown;
    };
    // A stored index outside the list, 9 or -2, shows nothing at all; it does not fall back to the
    // stock part. An absent key does give alternative 0.
    for (const Case c : {Case{-1, "0"}, Case{0, "0"}, Case{3, "3"}, Case{9, ""}, Case{-2, ""}}) {
        for (int car : {0, 4}) {
            jl::HeadlessRunner run;
            // All five kinds get the same index. 3 is valid for each, being the last of the four
            // bumpers and skirts.
            if (c.stored != -1)
                for (ItemType kind : kKinds) Prefs::SetInt(FittedKey(car, kind), c.stored);
            const jl::GameObject* v = CreateCar(run, car);
            for (ItemType kind : kKinds)
                EXPECT_EQ(Shown(*v, kind), c.shown)
                    << "car " << car << " " << KindWord(kind) << " stored " << c.stored;
        }
    }
}

TEST(CarTemplates, AnotherCarsKeysChangeNothing) {
    jl::HeadlessRunner run;
    Prefs::SetInt("1SpoilerID", 2);
    // Neither a key without an index nor one starting with "01" equals "0RimsID", so car 0 must
    // keep its stock rims. This guards against matching on part of a key.
    Prefs::SetInt("RimsID", 3);
    Prefs::SetInt("01RimsID", 3);
    const jl::GameObject* v = CreateCar(run, 0);
    EXPECT_EQ(Shown(*v, ItemType::Spoiler), "0");
    EXPECT_EQ(Shown(*v, ItemType::Rims), "0");
    EXPECT_EQ(v->GetComponent<T_Spoiler>()->SpoilerID, 0);
}

TEST(CarTemplates, RimSetsSwitchAsWholeSets) {
    jl::HeadlessRunner run;
    const jl::GameObject* v = CreateCar(run, 2);
    auto* rings = v->GetComponent<T_Rings>();
    // Set 0 is already on because nothing is stored, so switching on set 3 leaves both showing.
    rings->SetRing(3, true);
    EXPECT_EQ(Shown(*v, ItemType::Rims), "03") << "SetRing touches no other set";
    // The sets are numbered 0 to 4, so 7 names none and the call must change nothing.
    rings->SetRing(7, true);
    EXPECT_EQ(Shown(*v, ItemType::Rims), "03");
    // Unlike SetRing, Show leaves the chosen set as the only one: "03" becomes "4".
    rings->Show(4, true);
    EXPECT_EQ(Shown(*v, ItemType::Rims), "4");
}

TEST(Camber, StoredValuesTiltTheWheelsOfANewCar) {
    for (int car : {0, 3}) {
        jl::HeadlessRunner run(1.0f / 50);
        const CamberValues stored{5, -5, -3, 3, 0.08f};
        stored.Save(car);
        // Camber keys carry the car index at the end, as in "CamberFL0", whereas part keys carry
        // it in front, as in "0SpoilerID".
        for (const char* key : {"CamberFL", "CamberFR", "CamberRL", "CamberRR", "AirSus"})
            EXPECT_TRUE(Prefs::HasKey(key + std::to_string(car))) << key;
        EXPECT_FLOAT_EQ(Prefs::GetFloat("CamberFR" + std::to_string(car)), -5);
        jl::GameObject* v = CreateCar(run, car);
        auto* camber = v->GetComponent<VehicleCamber>();
        EXPECT_FLOAT_EQ(camber->CamberFL, 5);
        EXPECT_FLOAT_EQ(camber->CamberRR, 3);
        EXPECT_FLOAT_EQ(camber->AirSusValue, 0.08f);
        // Makes the angle signed, so that 355 reads as the stored -5.
        auto roll = [](const jl::GameObject* o) {
            const float z = o->transform().localEulerAngles().z;
            return z > 180 ? z - 360 : z;
        };
        EXPECT_NEAR(roll(camber->WheelFL), 5, 1e-3f);
        EXPECT_NEAR(roll(camber->WheelFR), -5, 1e-3f);
        EXPECT_NEAR(roll(camber->WheelRL), -3, 1e-3f);
        EXPECT_NEAR(roll(camber->WheelRR), 3, 1e-3f);
        EXPECT_NEAR(camber->AirSus->transform().localPosition().y, 0.08f, 1e-6f);

        // While it drives on: the wheel picture keeps the tilt the collider's pose carries.
        run.StepSeconds(1);
        const auto* mesh = camber->WheelFL->GetComponentInChildren<WheelMesh>();
        ASSERT_NE(mesh, nullptr);
        // The tilt is measured from the car's own up direction around its forward axis, so the
        // body's lean on its suspension is not counted. The tolerance is wider than above because
        // the car has been simulated for a second.
        const jl::Vec3 carUp = v->transform().up();
        const jl::Vec3 wheelUp = mesh->transform().rotation() * jl::kUp;
        const jl::Vec3 forward = v->transform().forward();
        EXPECT_NEAR(jl::SignedAngle(carUp, wheelUp, forward), 5, 0.5f) << car;
    }
}

TEST(Camber, ACarNeverSavedStandsUpright) {
    jl::HeadlessRunner run;
    jl::GameObject* v = CreateCar(run, 1);
    const auto* camber = v->GetComponent<VehicleCamber>();
    // Compares the whole rotation with identity and not just the roll, so a turn about another
    // axis would fail too.
    for (const jl::GameObject* w :
         {camber->WheelFL, camber->WheelFR, camber->WheelRL, camber->WheelRR})
        EXPECT_LT(jl::Angle(w->transform().localRotation(), jl::kIdentity), 1e-3f);
    EXPECT_EQ(camber->AirSus->transform().localPosition(), jl::Vec3(0));
}
