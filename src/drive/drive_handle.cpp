/*
 * Registers the abstract handle type, with no reflected fields or methods.
 */
#include "drive/drive_handle.h"

#include "platform/reflect.h"

void DriveHandle::Reflect(jl::TypeBuilder<DriveHandle>&) {}
JL_REGISTER(DriveHandle)
