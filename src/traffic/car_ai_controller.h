// The driver of one traffic vehicle: follows its lane cursor at a target speed, brakes before
// sharp bends, stops for the player, for red-light markers and for slower cars on its lane, and
// gives the vehicle back to its pool when it is far away, off its lane, overturned or at the end
// of an open lane. The spawner adds one at every spawn; it removes itself when the vehicle returns
// to its pool.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "pooling/object_pool.h"

namespace jl {
class Rigidbody;
class BoxCollider;
}  // namespace jl
class CarDrive;
class CarWheels;
class MovePath;

class CarAIController : public jl::Component, public KORA::IPooled {
    JL_COMPONENT(CarAIController, jl::Component)
    jl::Rigidbody* rigbody = nullptr;
    jl::BoxCollider* bc = nullptr;
    MovePath* movePath = nullptr;
    CarDrive* carMove = nullptr;
    jl::Vec3 fwdVector{0};  // front sensing point
    jl::Vec3 LRVector{0};   // base of the side rays
    float startSpeed = 0;   // cruising speed, from moveSpeed at the first frame
    float curMoveSpeed = 0;
    float angleBetweenPoint = 0;
    float targetSteerAngle = 0;
    float upTurnTimer = 0;
    bool moveBrake = false;
    bool isACar = false;
    bool isABike = false;
    bool tempStop = false;
    jl::GameObject* player = nullptr;
    bool hilang = false;
    float waktu = 0;
    float moveSpeed = 0;
    float distanceToCar = 16;
    float maxAngleToMoveBreak = 8;

    float MOVE_SPEED() const { return moveSpeed; }
    float START_SPEED() const { return startSpeed; }
    bool TEMP_STOP() const { return tempStop; }

    // Length of the three forward rays; a red-light marker seen closer than kStopRange stops the
    // car, one farther away (only a side ray can see that far) slows it.
    static constexpr float kRayLength = 10;
    static constexpr float kStopRange = 10;
    // Cosine of the largest angle between a car and one of another road it follows (30°).
    static constexpr float kSameWay = 0.87f;
    // Beyond this distance from the player the vehicle goes back to its pool.
    static constexpr float kRecycleDistance = 350;

    void GetPath();
    void Drive();
    void PushRay();
    void CarOverturned();
    // The car-following rule for a car seen `distance` ahead on the same lane.
    static void CarInView(jl::GameObject* go, jl::Rigidbody* rigbody, float distance,
                          float startSpeed, float& moveSpeed, bool& tempStop, float distanceToCar);
    static float AngleSigned(jl::Vec3 v1, jl::Vec3 v2, jl::Vec3 n);

    void OnSpawn() override {}
    void OnRecycle() override { jl::Destroy(this); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    jl::GameObject* Player();   // null once the player's vehicle is gone
    void GiveBack();            // to the vehicle's pool (nothing happens to a car from elsewhere)
    bool StillDriving() const;  // false once the vehicle went back to its pool

    CarWheels* m_wheels = nullptr;
    jl::Weak<jl::GameObject> m_player;
};
