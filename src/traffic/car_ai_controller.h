// The driver of one traffic vehicle: follows its lane cursor at a target speed, brakes before
// sharp bends, stops for the player, for red-light markers and for slower cars on its lane, and
// gives the vehicle back to its pool when it is far away, off its lane, overturned or at the end
// of an open lane. The spawner adds one at every spawn; it removes itself when the vehicle returns
// to its pool.
//
// Far from the player (beyond kFarDistance, where a body's suspension and wheels cover a few
// pixels at most) a vehicle stops being simulated: its body turns kinematic and the driver moves
// it along its lane itself under the same sensing, following, red-light and bend rules, sensing
// every kFarEvery-th physics step (the vehicles' steps spread over the kFarEvery). A far vehicle
// that no camera draws moves only on those steps too; one in a camera's view moves every step, so
// it glides as before. It gets its body back, with the speed it had, when it comes within
// kNearDistance of the player, when it sees a car it does not follow (one crossing or coming the
// other way), when it closes in on the car it follows within kHandOverGap, or when it moves with
// its box within kClearance of another traffic car's (side by side where lanes run close, or one
// put on the road just ahead): the bodies' contacts keep such cars apart, as they do where the
// rules alone would not.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "pooling/object_pool.h"

namespace jl {
class Rigidbody;
class BoxCollider;
class Renderer;
}  // namespace jl
class CarDrive;
class CarWheels;
class MovePath;

class CarAIController : public jl::Component, public KORA::IPooled {
    JL_COMPONENT(CarAIController, jl::Component)
    ~CarAIController() override;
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
    // Cars out of the player's sight are moved along their lanes without physics (off: every car
    // is simulated, for comparisons).
    static inline bool farTraffic = true;
    static constexpr float kFarDistance = 120;
    static constexpr float kNearDistance = 100;
    static constexpr int kFarEvery = 4;
    static constexpr float kFarDelay = 0.5f;   // seconds far, on its wheels, before the switch
    static constexpr float kHandOverGap = 6;   // metres
    static constexpr float kClosing = 0.5f;    // m/s faster than the car ahead
    static constexpr float kClearance = 0.5f;  // metres between the boxes of two cars

    void GetPath();
    void Drive();
    void PushRay();
    void CarOverturned();
    // The car-following rule for a car seen `distance` ahead on the same lane.
    static void CarInView(jl::GameObject* go, jl::Rigidbody* rigbody, float distance,
                          float startSpeed, float& moveSpeed, bool& tempStop, float distanceToCar);
    static float AngleSigned(jl::Vec3 v1, jl::Vec3 v2, jl::Vec3 n);
    // Moved along the lane without physics (see above).
    bool far() const { return m_far; }
    // The vehicle's speed: its body's, or the one it is moved at while far.
    float Speed() const;

    void OnSpawn() override {}
    void OnRecycle() override;  // the vehicle goes back simulated, for its next spawn

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    jl::GameObject* Player();   // null once the player's vehicle is gone
    void GiveBack();            // to the vehicle's pool (nothing happens to a car from elsewhere)
    bool StillDriving() const;  // false once the vehicle went back to its pool

    void Sense();        // the sensing points, then PushRay
    bool StayInRange();  // gives the vehicle back when too far from the player
    void BendBraking(float dist);
    void Ease(float dt);  // curMoveSpeed towards the wanted speed
    int GroundedWheels() const;
    bool Grounded() const;
    bool StaysFar();
    void SetFar(bool far);
    void FarStep(float dt);
    void FarMove(float distance);
    float LaneHeight(jl::Vec3 p) const;
    // The traffic cars, by the square of ground they stand on: which of them may touch.
    void PlaceInGrid();
    void LeaveGrid();
    bool CloseToACar() const;
    bool Crowding() const;

    CarWheels* m_wheels = nullptr;
    jl::Renderer* m_look = nullptr;  // the body's renderer: whether a camera sees the vehicle
    jl::Weak<jl::GameObject> m_player;
    bool m_far = false;
    bool m_needsBody = false;  // the rays last saw a car its body has to keep clear of
    float m_farFor = 0;        // seconds far from the player, before the switch
    float m_rideHeight = 0;    // of the body above its lane, kept while far
    float m_unmoved = 0;       // seconds of travel a far vehicle has still to make
    int m_tick = 0;            // physics steps; every kFarEvery-th a far vehicle senses
    int m_cell = -1;           // in the traffic cars' grid
    CarAIController* m_prevInCell = nullptr;
    CarAIController* m_nextInCell = nullptr;
};
