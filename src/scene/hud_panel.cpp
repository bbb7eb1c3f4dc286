/*
 * Publishes Tutup by name through reflection, for buttons to call.
 */
#include "scene/hud_panel.h"

#include "platform/reflect.h"

void HudPanel::Reflect(jl::TypeBuilder<HudPanel>& b) {
    b.Method("Tutup", &HudPanel::Tutup);
}
JL_REGISTER(HudPanel)
