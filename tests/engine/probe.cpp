/*
 * Makes Probe's fields and two of its methods reachable by name.
 */
#include "probe.h"

void Probe::Reflect(jl::TypeBuilder<Probe>& b) {
    b.Field("label", &Probe::label).Field("value", &Probe::value);
    b.Method("Ping", &Probe::Ping).Method("Tick", &Probe::Tick);
}
JL_REGISTER(Probe)
