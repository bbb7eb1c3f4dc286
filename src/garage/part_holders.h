// The exchangeable body parts of a vehicle: one holder per kind on every vehicle template. Each
// reads the car's fitted alternative from the settings store when the vehicle is created and
// shows it, in the showroom and in every driving scene alike.
//
// Store keys put the car index first: "2SpoilerID" is car 2's fitted spoiler, "2Spoiler1" = 3
// means car 2 owns spoiler 1.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/scene.h"

class VehicleView;

// The kinds, in the shop's order.
enum class ItemType { FrontBumper, RearBumper, SideSkirt, Rims, Spoiler };
inline constexpr int kItemTypes = 5;
JL_ENUM_NAMES(ItemType, "FrontBumper", "RearBumper", "SideSkirt", "Rims", "Spoiler")

const char* KindWord(ItemType kind);  // "FrontBumper", "RearBumper", "SideSkirt", "Rims", "Spoiler"
std::string OwnedKey(int carID, ItemType kind, int alternative);  // "0FrontBumper2"
std::string FittedKey(int carID, ItemType kind);                  // "0FrontBumperID"

// What every holder has: the car's index from the vehicle's view component.
class PartHolder : public jl::Component {
    JL_COMPONENT(PartHolder, jl::Component)
    VehicleView* vehicleView = nullptr;
    int carID = 0;

    virtual ItemType kind() const = 0;
    // Hides every alternative of the kind, then shows `id` as `state` says.
    virtual void Show(int id, bool state) = 0;
    int StoredFit() const;  // the fitted index in the store, 0 when absent

    // The shown car's holder of a kind (the object tagged "Player"), or null.
    static PartHolder* OfPlayer(ItemType kind);

protected:
    void Awake() override;  // at the car's creation: its index, then the fitted alternative
};

// A kind with one object per alternative (absent entries show nothing).
class SinglePartHolder : public PartHolder {
    JL_COMPONENT(SinglePartHolder, PartHolder)
    void Show(int id, bool state) override;

protected:
    virtual std::vector<jl::GameObject*>& parts() = 0;
};

class T_FrontBumper : public SinglePartHolder {
    JL_COMPONENT(T_FrontBumper, SinglePartHolder)
    std::vector<jl::GameObject*> FrontBumpers;
    ItemType kind() const override { return ItemType::FrontBumper; }
    void SetFrontBumper(int id, bool state) { Show(id, state); }

protected:
    std::vector<jl::GameObject*>& parts() override { return FrontBumpers; }
};

class T_RearBumper : public SinglePartHolder {
    JL_COMPONENT(T_RearBumper, SinglePartHolder)
    std::vector<jl::GameObject*> RearBumpers;
    ItemType kind() const override { return ItemType::RearBumper; }
    void SetRearBumper(int id, bool state) { Show(id, state); }

protected:
    std::vector<jl::GameObject*>& parts() override { return RearBumpers; }
};

class T_SideSkirt : public SinglePartHolder {
    JL_COMPONENT(T_SideSkirt, SinglePartHolder)
    std::vector<jl::GameObject*> SideSkirts;
    ItemType kind() const override { return ItemType::SideSkirt; }
    void SetSideSkirt(int id, bool state) { Show(id, state); }

protected:
    std::vector<jl::GameObject*>& parts() override { return SideSkirts; }
};

class T_Spoiler : public SinglePartHolder {
    JL_COMPONENT(T_Spoiler, SinglePartHolder)
    int SpoilerID = 0;  // the fitted index read at creation
    std::vector<jl::GameObject*> Spoilers;
    ItemType kind() const override { return ItemType::Spoiler; }
    void SetSpoiler(int id, bool state) { Show(id, state); }

protected:
    void Awake() override;
    std::vector<jl::GameObject*>& parts() override { return Spoilers; }
};

// Rims come in at most five sets, each a list of objects (one rim per wheel).
class T_Rings : public PartHolder {
    JL_COMPONENT(T_Rings, PartHolder)
    std::vector<jl::GameObject*> Ring_0, Ring_1, Ring_2, Ring_3, Ring_4;
    ItemType kind() const override { return ItemType::Rims; }
    // Sets the visibility of set `id` (0…4) and touches no other set; any other id does nothing.
    void SetRing(int id, bool state);
    void Show(int id, bool state) override;  // hides all five sets, then SetRing(id, state)

private:
    std::vector<jl::GameObject*>* Set(int id);
};
