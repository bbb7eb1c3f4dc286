/*
 * Shows one alternative per part kind on a car and builds the store keys that remember it. On
 * creation a holder takes the car index from its VehicleView, reads the fitted index under that
 * car's key and passes it to Show, which hides the rest. The shop code reaches the same holders
 * through OfPlayer and calls Show again to switch parts.
 */
#include "garage/part_holders.h"

#include "cameras/vehicle_view.h"
#include "platform/prefs.h"
#include "platform/reflect.h"
#include "settings/settings.h"

// These words become part of the store keys, so changing one would lose touch with parts already
// saved as owned or fitted.
const char* KindWord(ItemType kind) {
    switch (kind) {
        case ItemType::FrontBumper: return "FrontBumper";
        case ItemType::RearBumper: return "RearBumper";
        case ItemType::SideSkirt: return "SideSkirt";
        case ItemType::Rims: return "Rims";
        case ItemType::Spoiler: return "Spoiler";
    }
    return "";
}

std::string OwnedKey(int carID, ItemType kind, int alternative) {
    return settings::KitOwnedKey(carID, KindWord(kind), alternative);
}

std::string FittedKey(int carID, ItemType kind) {
    return settings::KitFittedKey(carID, KindWord(kind));
}

// --- PartHolder ---

int PartHolder::StoredFit() const {
    // Depends on carID, so it gives the right car's part only after Awake has set the index.
    return jl::Prefs::GetInt(FittedKey(carID, kind()));
}

PartHolder* PartHolder::OfPlayer(ItemType kind) {
    jl::GameObject* player = jl::GameObject::FindWithTag("Player");
    if (!player) return nullptr;
    // Asks for the base type and lets the virtual kind() decide; the first match wins if a car has
    // two holders of one kind.
    for (PartHolder* h : player->GetComponents<PartHolder>())
        if (h->kind() == kind) return h;
    return nullptr;
}

void PartHolder::Awake() {
    vehicleView = GetComponent<VehicleView>();
    // The index must be set before StoredFit builds its key. Without a VehicleView, carID keeps
    // the value it already had.
    if (vehicleView) carID = vehicleView->carID;
    Show(StoredFit(), true);
}

void PartHolder::Reflect(jl::TypeBuilder<PartHolder>& b) {
    b.Field("vehicleView", &PartHolder::vehicleView).Field("carID", &PartHolder::carID);
}
JL_REGISTER(PartHolder)

// --- single-list kinds ---

void SinglePartHolder::Show(int id, bool state) {
    std::vector<jl::GameObject*>& list = parts();
    for (jl::GameObject* o : list)
        if (o) o->SetActive(false);
    // An index outside the list leaves everything hidden: with three parts, id 3 shows none. The
    // same goes for a null entry or a false state.
    if (id >= 0 && id < static_cast<int>(list.size()) && list[id]) list[id]->SetActive(state);
}

void SinglePartHolder::Reflect(jl::TypeBuilder<SinglePartHolder>& b) {}
JL_REGISTER(SinglePartHolder)

void T_FrontBumper::Reflect(jl::TypeBuilder<T_FrontBumper>& b) {
    b.Field("FrontBumpers", &T_FrontBumper::FrontBumpers);
}
JL_REGISTER(T_FrontBumper)

void T_RearBumper::Reflect(jl::TypeBuilder<T_RearBumper>& b) {
    b.Field("RearBumpers", &T_RearBumper::RearBumpers);
}
JL_REGISTER(T_RearBumper)

void T_SideSkirt::Reflect(jl::TypeBuilder<T_SideSkirt>& b) {
    b.Field("SideSkirts", &T_SideSkirt::SideSkirts);
}
JL_REGISTER(T_SideSkirt)

void T_Spoiler::Awake() {
    // The base call comes first because it sets the carID that StoredFit reads on the next line.
    PartHolder::Awake();
    SpoilerID = StoredFit();
}

void T_Spoiler::Reflect(jl::TypeBuilder<T_Spoiler>& b) {
    b.Field("SpoilerID", &T_Spoiler::SpoilerID).Field("Spoilers", &T_Spoiler::Spoilers);
}
JL_REGISTER(T_Spoiler)

// --- rims ---

std::vector<jl::GameObject*>* T_Rings::Set(int id) {
    switch (id) {
        case 0: return &Ring_0;
        case 1: return &Ring_1;
        case 2: return &Ring_2;
        case 3: return &Ring_3;
        case 4: return &Ring_4;
        // Null tells SetRing that there is no such set, so it does nothing.
        default: return nullptr;
    }
}

void T_Rings::SetRing(int id, bool state) {
    if (std::vector<jl::GameObject*>* set = Set(id))
        for (jl::GameObject* o : *set)
            if (o) o->SetActive(state);
}

void T_Rings::Show(int id, bool state) {
    // The bound matches the cases in Set; a further set needs both changed, or it would never be
    // hidden. An id such as 7 hides all five and shows none.
    for (int i = 0; i < 5; ++i) SetRing(i, false);
    SetRing(id, state);
}

void T_Rings::Reflect(jl::TypeBuilder<T_Rings>& b) {
    b.Field("Ring_0", &T_Rings::Ring_0)
        .Field("Ring_1", &T_Rings::Ring_1)
        .Field("Ring_2", &T_Rings::Ring_2)
        .Field("Ring_3", &T_Rings::Ring_3)
        .Field("Ring_4", &T_Rings::Ring_4);
}
JL_REGISTER(T_Rings)
