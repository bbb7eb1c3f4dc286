/*
 * Registers the probe's recording methods by name, so that scene files can bind events to them.
 */
#include "ui_test_util.h"

void UiProbe::Reflect(jl::TypeBuilder<UiProbe>& b) {
    b.Method("TombolNone", &UiProbe::TombolNone)
        .Method("TombolInt", &UiProbe::TombolInt)
        .Method("TombolFloat", &UiProbe::TombolFloat)
        .Method("TombolString", &UiProbe::TombolString)
        .Method("TombolBool", &UiProbe::TombolBool);
}
JL_REGISTER(UiProbe)
