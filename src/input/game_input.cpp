/*
 * Holds the four shared drive amounts, zero until a control writes them, and registers their
 * setters by name so that HUD controls can be bound to them.
 */
#include "input/game_input.h"

#include "platform/reflect.h"

float GameInput::accelAmount = 0;
float GameInput::steerAmount = 0;
float GameInput::brakeAmount = 0;
float GameInput::handbrakeAmount = 0;

void GameInput::Reflect(jl::TypeBuilder<GameInput>& b) {
    b.Method("VehicleAccel", &GameInput::VehicleAccel)
        .Method("VehicleSteer", &GameInput::VehicleSteer)
        .Method("VehicleBrake", &GameInput::VehicleBrake)
        .Method("VehicleHandbrake", &GameInput::VehicleHandbrake);
}
JL_REGISTER(GameInput)
