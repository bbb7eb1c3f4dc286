/*
 * Registers the ContactRecorder component in a single source file, reflecting no fields.
 */
#include "physics_fixture.h"

void ContactRecorder::Reflect(jl::TypeBuilder<ContactRecorder>&) {}
JL_REGISTER(ContactRecorder)
