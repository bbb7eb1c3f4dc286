// The player's vehicle, its sound and the traffic car drive, driven on real Bullet through their
// templates (assets/test/physics/*.json) at 60 frames a second.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/time.h"

using namespace jl;

namespace {

// Writes the handbrake as the input routing (every step) and the parking brake (every frame) do.
class BrakeWriters : public Component {
    // The test must set vehicle before the next frame, because the step callback writes through
    // it.
    JL_COMPONENT(BrakeWriters, Component)
    VehicleController* vehicle = nullptr;
    bool parking = false;

protected:
    // Clears the input on each physics step, so a parking brake written just once would be lost at
    // the next one.
    void FixedUpdate() override { vehicle->handbrakeInput = 0; }
    void Update() override {
        if (parking) vehicle->handbrakeInput = 1;
    }
};
// Nothing is exposed to reflection; the test sets the fields directly.
void BrakeWriters::Reflect(TypeBuilder<BrakeWriters>&) {}
JL_REGISTER(BrakeWriters)

// Calls the car drive once a frame, as the traffic driver does.
class FrameDriver : public Component {
    // The test must set drive before the next frame, because Update calls through it.
    JL_COMPONENT(FrameDriver, Component)
    CarDrive* drive = nullptr;
    float throttle = 0;

protected:
    // The fourth argument is the steering, held at 0 so the car goes straight.
    void Update() override { drive->Move(throttle, 0, 0, 0); }
};
void FrameDriver::Reflect(TypeBuilder<FrameDriver>&) {}
JL_REGISTER(FrameDriver)

struct Vehicles : ::testing::Test {
    // This fixture sets no fixed time step of its own, so the tests measure in frames and seconds
    // rather than counting physics steps.
    HeadlessRunner run{1 / 60.0f};

    // Runs frames until done() or the time is up; returns the seconds that took (or -1).
    template <class F>
    float Until(float maxSeconds, F done) {
        // The condition is tested after each frame, so the shortest possible answer is 1/60 s,
        // never 0. Until(40, ...) gives up after 2400 frames.
        for (int i = 1; i <= static_cast<int>(maxSeconds * 60); ++i) {
            run.Step();
            if (done()) return i / 60.0f;
        }
        // A negative value can't be mistaken for a time, so callers detect a timeout by checking
        // for a result above 0 or above their minimum.
        return -1;
    }
};

// One row of the launch test: a template's name and the window in which its sprint must end.
struct Launch {
    const char* vehicle;
    float minSeconds;  // 0 to 50 km/h
    float maxSeconds;
};

}  // namespace

TEST_F(Vehicles, EachTemplateReachesFiftyInAPlausibleTimeAndStopsUnderFullBrake) {
    // A car is quickest, a loaded bus slowest; none is instant.
    const Launch table[] = {{"car", 2.5f, 8}, {"truck", 5, 18}, {"bus", 6, 22}};
    // The ground reaches from z = -1000 to 1000. Starting at -900 leaves about 1900 m of straight
    // road for the sprint, the stop and the second run.
    MakeGround(2000);
    float previous = 0;
    for (const Launch& l : table) {
        SCOPED_TRACE(l.vehicle);
        GameObject* v = SpawnVehicle(l.vehicle, Vec3(0, 0.2f, -900));
        auto* vc = v->GetComponent<VehicleController>();
        ASSERT_NE(vc, nullptr);
        run.StepSeconds(1.5f);  // settle on the springs
        EXPECT_NEAR(vc->speed(), 0, 0.05f);
        EXPECT_TRUE(vc->isGrounded());

        vc->throttleInput = 1;
        // The target of 50 km/h is about 13.9 m/s; speed() is in metres per second.
        const float t = Until(40, [&] { return Kmh(vc->speed()) > 50; });
        RecordProperty(std::string(l.vehicle) + "_0_50_s", std::to_string(t));
        EXPECT_GE(t, l.minSeconds);
        EXPECT_LE(t, l.maxSeconds);
        // The time windows overlap, truck 5 to 18 and bus 6 to 22, so they alone would not prove
        // the order of the vehicles.
        EXPECT_GT(t, previous);  // the table runs from the quickest to the slowest
        previous = t;
        EXPECT_GT(vc->engineRPM(), vc->idleRPM);
        EXPECT_LT(std::abs(v->transform().position().x), 0.5f);  // straight on

        // The throttle is released first, so the brakes work against the vehicle's motion and not
        // against the engine.
        vc->throttleInput = 0;
        vc->brakeInput = 1;
        const Vec3 from = v->transform().position();
        const float stop = Until(10, [&] { return std::abs(vc->speed()) < 0.05f; });
        RecordProperty(std::string(l.vehicle) + "_stop_s", std::to_string(stop));
        EXPECT_GT(stop, 0);
        EXPECT_LT(stop, 3.0f);
        // Stopping from 13.9 m/s within 20 m takes an average of at least 13.9² / 40, about 4.8
        // m/s².
        EXPECT_LT(Distance(from, v->transform().position()), 20.0f);
        run.StepSeconds(1);
        EXPECT_NEAR(vc->speed(), 0, 0.05f);  // and stays stopped

        // Further on, the gearbox changes up.
        vc->brakeInput = 0;
        vc->throttleInput = 1;
        // Each vehicle drives on for its own upper limit, which gives the slower ones more time to
        // reach second gear.
        run.StepSeconds(l.maxSeconds);
        EXPECT_GE(vc->gear(), 2);
        EXPECT_LE(vc->engineRPM(), vc->maxRPM);
        EXPECT_GT(vc->engineRPM(), vc->idleRPM);
        // The next vehicle starts from the same spot, so this one is destroyed and a frame is run
        // before the loop goes on.
        Destroy(v);
        run.Step();
    }
}

TEST_F(Vehicles, HandbrakeHoldsOnATenDegreeSlopeAndTheVehicleRollsWithout) {
    // The ground rises towards +z: a vehicle facing uphill tends to roll back.
    MakeGround(400, -10);
    for (const char* name : {"car", "bus"}) {
        SCOPED_TRACE(name);
        // The vehicle gets the same tilt as the ground, so its wheels meet the slope evenly when
        // it drops from 1.5 m.
        GameObject* v = SpawnVehicle(name, Vec3(0, 1.5f, 0), Euler(-10, 0, 0));
        auto* vc = v->GetComponent<VehicleController>();
        // Set before the first frame, so the vehicle lands with the brake already on.
        vc->handbrakeInput = 1;
        run.StepSeconds(2);
        // The position is taken only after two seconds, so the landing and the springs settling do
        // not count as creep.
        const Vec3 held = v->transform().position();
        run.StepSeconds(5);
        EXPECT_LT(Distance(held, v->transform().position()), 0.02f);
        EXPECT_NEAR(vc->speed(), 0, 0.01f);

        vc->handbrakeInput = 0;
        run.StepSeconds(3);
        // speed() is signed along the vehicle's own forward axis, so rolling back downhill is
        // negative.
        EXPECT_LT(vc->speed(), -0.5f);  // rolling back down
        EXPECT_GT(Distance(held, v->transform().position()), 1.0f);
        Destroy(v);
        run.Step();
    }
}

TEST_F(Vehicles, ParkingBrakeWrittenEveryFrameHoldsAgainstAStepWriter) {
    MakeGround(400, -10);
    GameObject* v = SpawnVehicle("car", Vec3(0, 1.5f, 0), Euler(-10, 0, 0));
    auto* writers = v->AddComponent<BrakeWriters>();
    writers->vehicle = v->GetComponent<VehicleController>();
    writers->parking = true;
    run.StepSeconds(2);
    const Vec3 held = v->transform().position();
    run.StepSeconds(4);
    // Although each physics step writes 0, the car may creep no more than 2 cm in four seconds:
    // the value written per frame must be the one that holds it.
    EXPECT_LT(Distance(held, v->transform().position()), 0.02f);
    // Now the step's zeros are the only writes left, and the car must roll. This shows that the
    // slope was steep enough for the hold above to mean something.
    writers->parking = false;
    run.StepSeconds(3);
    EXPECT_GT(Distance(held, v->transform().position()), 1.0f);
}

TEST_F(Vehicles, ReverseThrottleDrivesBackwardsInAReverseGearAndBrakesWhileRollingBack) {
    MakeGround(400);
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* vc = v->GetComponent<VehicleController>();
    run.StepSeconds(1);
    EXPECT_EQ(vc->gear(), 0);  // neutral until asked to drive

    vc->throttleInput = -1;
    run.StepSeconds(2);
    EXPECT_LT(vc->speed(), -2.0f);
    // Gears are signed: negative is reverse, 0 neutral, and 1 upwards forward.
    EXPECT_LT(vc->gear(), 0);
    EXPECT_LT(v->transform().position().z, -1.0f);

    // Forward throttle while rolling backwards brakes first, then selects first gear.
    vc->throttleInput = 1;
    // Six frames are 0.1 s, too short to cancel more than 2 m/s. The car must still be rolling
    // back in reverse gear, even with forward throttle applied.
    run.Step(6);
    EXPECT_LT(vc->gear(), 0);
    EXPECT_LT(vc->speed(), 0.0f);
    // Until returns -1 on a timeout, so a result above 0 means the car did get moving forwards.
    EXPECT_GT(Until(6, [&] { return vc->speed() > 1; }), 0);
    EXPECT_EQ(vc->gear(), 1);
}

TEST_F(Vehicles, SteeringRightTurnsTheWheelsAndTheVehicleRight) {
    MakeGround(400);
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* vc = v->GetComponent<VehicleController>();
    run.StepSeconds(1);
    // The car needs some speed first, because turning the wheels of a standing car would not
    // change its heading.
    vc->throttleInput = 0.4f;
    run.StepSeconds(2);
    vc->steerInput = 1;
    run.StepSeconds(0.5f);
    // Half a second is enough for the steering to reach its full lock, whether or not it gets
    // there gradually.
    EXPECT_FLOAT_EQ(vc->steerAngle(), vc->maxSteerAngle);
    auto* front = v->transform().Find("WheelFL")->gameObject().GetComponent<WheelCollider>();
    auto* rear = v->transform().Find("WheelRL")->gameObject().GetComponent<WheelCollider>();
    // The controller passes its angle on to the front wheel, while the rear wheel stays straight.
    EXPECT_FLOAT_EQ(front->steerAngle, vc->maxSteerAngle);
    EXPECT_FLOAT_EQ(rear->steerAngle, 0);
    const float yaw0 = v->transform().eulerAngles().y;
    run.StepSeconds(1);
    // DeltaAngle takes the shortest way round, so a heading that passes 360 is still measured
    // correctly: from 350 to 10 is +20, not -340.
    EXPECT_GT(DeltaAngle(yaw0, v->transform().eulerAngles().y), 10);  // clockwise from above
    EXPECT_GT(v->transform().position().x, 0.5f);
    EXPECT_GT(Dot(v->transform().up(), kUp), 0.95f);  // upright through the turn
}

TEST_F(Vehicles, WheelsReportGroundAndPoseFollowsSuspensionAndSpin) {
    MakeGround(400);
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* vc = v->GetComponent<VehicleController>();
    auto* w = v->transform().Find("WheelFR")->gameObject().GetComponent<WheelCollider>();
    EXPECT_FALSE(w->isGrounded());  // nothing simulated yet
    run.StepSeconds(1);
    ASSERT_TRUE(w->isGrounded());
    WheelCollider::Hit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0, 0.01f);
    // Each wheel carries about a quarter of the weight: 1400 * 9.81 / 4 is about 3430 N. The
    // margin of 400 N allows for an uneven split between front and rear.
    EXPECT_NEAR(hit.force, 1400 * 9.81f / 4, 400);
    EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, w->radius, 0.01f);  // the tyre sits on the ground
    // Rotating the up vector by the wheel's pose gives the direction of one imaginary spoke. If it
    // points elsewhere later, the reported pose includes the wheel's spin.
    const Vec3 spoke = rot * kUp;
    vc->throttleInput = 0.5f;
    run.StepSeconds(1);
    EXPECT_GT(w->rpm(), 10);
    w->GetWorldPose(pos, rot);
    EXPECT_GT(Angle(spoke, rot * kUp), 1.0f);  // the wheel turned on its axle

    // Lifted off the ground the wheel hangs at full travel and reports no hit.
    v->transform().SetPosition(Vec3(0, 5, 0));
    // The car has hardly fallen after two frames, so its wheels are still far above the ground.
    run.Step(2);
    EXPECT_FALSE(w->isGrounded());
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_FALSE(vc->isGrounded());
    w->GetWorldPose(pos, rot);
    // With nothing pushing it up, the spring extends fully, so the wheel sits a whole
    // suspensionDistance away from its mounting point.
    EXPECT_NEAR(Distance(pos, w->transform().TransformPoint(w->center)), w->suspensionDistance,
                0.01f);
}

TEST_F(Vehicles, VehicleAudioFollowsEngineSpeedAndThrottleAndPlaysALoop) {
    MakeGround(400);
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* vc = v->GetComponent<VehicleController>();
    auto* audio = v->GetComponent<VehicleAudio>();
    run.StepSeconds(1);
    // These two stop the test on failure, since the checks after them dereference both pointers.
    ASSERT_NE(audio->engineClip, nullptr);
    ASSERT_NE(audio->source(), nullptr);
    EXPECT_TRUE(audio->source()->loop);
    EXPECT_TRUE(audio->source()->isPlaying());
    EXPECT_EQ(audio->source()->clip, audio->engineClip);
    // The idle values serve as the baseline; the checks further down ask for a clear rise above
    // them.
    const float idlePitch = audio->pitch();
    const float idleVolume = audio->volume();
    EXPECT_NEAR(idlePitch, audio->minPitch, 0.05f);

    vc->throttleInput = 1;
    run.StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(audio->engineRPM(), vc->engineRPM());
    EXPECT_EQ(audio->gear(), vc->gear());
    EXPECT_GT(audio->pitch(), idlePitch + 0.2f);
    EXPECT_GT(audio->volume(), idleVolume + 0.3f);
    // The computed pitch and volume must also reach the source that plays the clip, not just the
    // component's own getters.
    EXPECT_FLOAT_EQ(audio->source()->pitch, audio->pitch());
    EXPECT_FLOAT_EQ(audio->source()->volume, audio->volume());

    // Throttle off at the same engine speed: quieter.
    const float loud = audio->volume();
    vc->throttleInput = 0;
    // Three frames are about 0.05 s, so the engine speed has little time to fall. A drop of 0.3
    // must therefore come from the throttle.
    run.Step(3);
    EXPECT_LT(audio->volume(), loud - 0.3f);
}

TEST_F(Vehicles, EnteringATriggerTaggedLautSetsTheSeaFlagOnly) {
    MakeGround(400);
    // This trigger lies across the car's path from z = 11 to 13 and has no tag. The tagged one
    // follows at z = 28 to 32, so the car meets the untagged one first.
    MakeBox("Puddle", Vec3(0, 0.5f, 12), Vec3(6, 2, 2), 0, true);
    GameObject* sea = MakeBox("Sea", Vec3(0, 0.5f, 30), Vec3(10, 2, 4), 0, true);
    sea->SetTag("Laut");
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    auto* audio = v->GetComponent<VehicleAudio>();
    auto* vc = v->GetComponent<VehicleController>();
    run.StepSeconds(1);
    vc->throttleInput = 0.5f;
    // At z = 14 the car's origin is 1 m past the first trigger, so an enter event has had its
    // chance to set the flag wrongly.
    ASSERT_GT(Until(10, [&] { return v->transform().position().z > 14; }), 0);
    EXPECT_FALSE(audio->Laut);  // the untagged volume does nothing
    EXPECT_GT(Until(10, [&] { return audio->Laut; }), 0);
    EXPECT_FALSE(audio->Finish);
}

TEST_F(Vehicles, TemplatesCarryTheirOwnFeel) {
    auto* car = Assets::Load<Prefab>("test/physics/car");
    auto* bus = Assets::Load<Prefab>("test/physics/bus");
    // The templates are read directly, without creating instances, so a missing file or component
    // has to stop the test here before it is dereferenced.
    ASSERT_TRUE(car && bus);
    auto* c = car->root().GetComponent<VehicleController>();
    auto* b = bus->root().GetComponent<VehicleController>();
    ASSERT_TRUE(c && b);
    EXPECT_EQ(car->root().tag(), "Player");
    EXPECT_EQ(c->driveType, DriveType::RearWheel);
    EXPECT_EQ(c->gearRatios.size(), 6u);
    // The second point of each torque curve is compared: the bus pulls harder, yet the next line
    // expects it to rev lower.
    EXPECT_GT(b->torqueCurve[1].y, c->torqueCurve[1].y);
    EXPECT_LT(b->maxRPM, c->maxRPM);
    EXPECT_GT(bus->root().GetComponent<Rigidbody>()->mass,
              5 * car->root().GetComponent<Rigidbody>()->mass);
    EXPECT_EQ(car->root().GetComponentsInChildren<WheelCollider>(true).size(), 4u);
    // Templates never run: nothing of them is in the physics world.
    EXPECT_EQ(car->root().GetComponent<Rigidbody>()->impl(), nullptr);
}

TEST_F(Vehicles, OrbitCameraCastsSkipTheVehicleItself) {
    MakeGround(400);
    GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
    // The wall is 1 m thick, so the face towards the vehicle is at -12 + 0.5 = -11.5. A sphere of
    // radius 0.3 touches it when its centre has travelled 0.3 m less than that.
    MakeBox("Wall", Vec3(0, 1, -12), Vec3(10, 4, 1));
    auto* vc = v->GetComponent<VehicleController>();
    run.Step();
    const Vec3 o = v->transform().position() + Vec3(0, 1, 0);  // inside the body's box
    // Backwards from the body's centre: the wall's face at z = -11.5 is the first thing met.
    EXPECT_NEAR(vc->SphereCast(o, kBack, 0.3f, 20, kDefaultRaycastLayers), 11.5f + o.z - 0.3f,
                0.05f);
    // When nothing is hit, the full length of the cast comes back, so a camera can use the result
    // as its distance without a special case.
    EXPECT_FLOAT_EQ(vc->SphereCast(o, kUp, 0.3f, 20, kDefaultRaycastLayers), 20);
    // This cast takes two points and returns a point: the place of the hit, or the end point if
    // the way is clear.
    const Vec3 hit = vc->Raycast(o, o + Vec3(0, 0, -20), kDefaultRaycastLayers);
    EXPECT_NEAR(hit.z, -11.5f, 0.01f);
    EXPECT_EQ(vc->Raycast(o, o + Vec3(0, 5, 0), kDefaultRaycastLayers), o + Vec3(0, 5, 0));
    // A plain cast towards the same point hits the body's own box first.
    RaycastHit own;
    // Starts 5 m behind the vehicle and looks forward, with the wall at its back, so the vehicle's
    // own collider is the first thing in the way. This proves that the casts above really had
    // something to skip.
    ASSERT_TRUE(Physics::Raycast(o + Vec3(0, 0, -5), kForward, own, 20));
    EXPECT_EQ(&own.collider->gameObject(), v);
}

TEST_F(Vehicles, CarDrivePushesForwardWithClampedThrottleAndCapsItsSpeed) {
    MakeGround(2000);
    GameObject* car = SpawnVehicle("traffic_car", Vec3(0, 0.2f, -900));
    auto* drive = car->GetComponent<CarDrive>();
    ASSERT_NE(drive, nullptr);
    run.StepSeconds(1);
    // The traffic driver passes its speed limit in m/s: anything from 1 up is full throttle.
    auto* driver = car->AddComponent<FrameDriver>();
    // Assigned before any frame runs, because Update calls through this pointer.
    driver->drive = drive;
    // Far above 1 on purpose: it must act like a throttle of 1 and not as twelve times the torque.
    driver->throttle = 12;
    run.StepSeconds(3);
    EXPECT_GT(drive->speed(), 5);
    EXPECT_LT(std::abs(car->transform().position().x), 0.3f);  // straight: no steering
    for (WheelCollider* w : drive->wheels()) EXPECT_GT(w->motorTorque, 0);

    run.StepSeconds(25);
    // The cap is tested from both sides: the car may not exceed its top speed, but must come
    // within 1 m/s of it.
    EXPECT_LE(drive->speed(), drive->topSpeed + 0.01f);
    EXPECT_GT(drive->speed(), drive->topSpeed - 1);

    // Negative throttle is clamped to none: no drive, the car rolls on.
    driver->throttle = -1;
    run.StepSeconds(1);
    for (WheelCollider* w : drive->wheels()) EXPECT_EQ(w->motorTorque, 0);
    // The torque is exactly 0, yet the car still does over 10 m/s after a second, so a negative
    // throttle must not brake or reverse it.
    EXPECT_GT(drive->speed(), 10);
}

TEST_F(Vehicles, CarDriveSteersItsFirstTwoWheelsByItsMaximumAngle) {
    MakeGround(400);
    GameObject* car = SpawnVehicle("traffic_car", Vec3(0, 0.2f, 0));
    auto* drive = car->GetComponent<CarDrive>();
    run.Step();
    // Move sets the wheel angles at once, so no frame is needed before they are read. Full
    // steering times a maximum of 0 leaves the wheels straight.
    drive->Move(1, 0, 0, 1);  // maximum 0: traffic steers its wheels itself
    for (WheelCollider* w : drive->wheels()) EXPECT_EQ(w->steerAngle, 0);
    drive->maxSteerAngle = 30;
    // Half steering at a maximum of 30 gives 15 degrees on the first two wheels; the third must
    // stay at 0.
    drive->Move(1, 0, 0, 0.5f);
    const auto& w = drive->wheels();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_FLOAT_EQ(w[0]->steerAngle, 15);
    EXPECT_FLOAT_EQ(w[1]->steerAngle, 15);
    EXPECT_EQ(w[2]->steerAngle, 0);
    // A steering value of 7 counts as 1, giving 30 degrees and not 210.
    drive->Move(1, 0, 0, 7);  // clamped
    EXPECT_FLOAT_EQ(w[0]->steerAngle, 30);
}

TEST_F(Vehicles, CarDriveTractionControlWithdrawsTorqueOnIce) {
    MakeGround(400);
    GameObject* car = SpawnVehicle("traffic_car", Vec3(0, 0.2f, 0));
    auto* drive = car->GetComponent<CarDrive>();
    // Very low forward friction on every wheel makes them spin under power, which is what traction
    // control reacts to.
    for (WheelCollider* w : car->GetComponentsInChildren<WheelCollider>())
        w->forwardFriction = 0.05f;
    run.StepSeconds(1);
    drive->Move(1, 0, 0, 0);
    run.StepSeconds(0.5f);
    // The torque must have dropped by more than a fifth from its full value while the wheels slip.
    EXPECT_LT(drive->currentTorque(), drive->fullTorqueOverAllWheels * 0.8f);
    // With the control at 0 the slip no longer matters, so the torque must return to exactly its
    // full value, even though the ground is as slippery as before.
    drive->tractionControl = 0;
    drive->Move(1, 0, 0, 0);
    run.StepSeconds(1);
    EXPECT_FLOAT_EQ(drive->currentTorque(), drive->fullTorqueOverAllWheels);
}

// Each drive runs under its own HeadlessRunner inside the lambda, so the second begins from a new
// scene. The inputs come at the same frames in both runs.
TEST(VehicleRuns, SameInputsGiveIdenticalDrives) {
    auto drive = [] {
        HeadlessRunner r(1 / 60.0f);
        MakeGround(400);
        GameObject* v = SpawnVehicle("car", Vec3(0, 0.2f, 0));
        GameObject* t = SpawnVehicle("traffic_car", Vec3(4, 0.2f, 10));
        auto* vc = v->GetComponent<VehicleController>();
        r.StepSeconds(0.5f);
        vc->throttleInput = 1;
        vc->steerInput = 0.3f;
        t->GetComponent<CarDrive>()->Move(1, 0, 0, 0);
        r.StepSeconds(4);
        vc->brakeInput = 1;
        r.StepSeconds(1);
        // The position of one vehicle and the rotation of the other are returned, so both drive
        // models take part in the comparison.
        return std::pair(v->transform().position(), t->transform().rotation());
    };
    const auto a = drive();
    const auto b = drive();
    // Exact equality is intended: even a rounding difference would mean that the runs took
    // different paths.
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    // Guards against an empty success, since two vehicles that never moved would match as well.
    EXPECT_GT(Magnitude(a.first), 10);  // it did drive
}
