/*
 * Keeps the markers of a top-down map on their cars: each frame a car is looked up by tag and its
 * world x and z are scaled into the map's rectangle.
 */
#include "race/course_map.h"

#include "platform/reflect.h"

jl::Vec2 CourseMap::MapPoint(jl::Vec3 world) const {
    const auto* rt = GetComponent<jl::RectTransform>();
    const jl::Vec2 size = rt ? rt->sizeDelta : jl::Vec2(100);
    const jl::Vec2 span = worldMax - worldMin;
    // An empty range would divide by zero and a reversed one would mirror the map.
    if (span.x <= 0 || span.y <= 0) return jl::Vec2(0);
    const jl::Vec2 t{(world.x - worldMin.x) / span.x, (world.z - worldMin.y) / span.y};
    // For a range of -100 to 100 and a map 200 wide, x = 50 gives t = 0.75 and 0.25 * 200 = 50
    // right of centre. Clamping holds cars outside the range at the edge.
    return (jl::Vec2(jl::Clamp01(t.x), jl::Clamp01(t.y)) - jl::Vec2(0.5f)) * size;
}

void CourseMap::Place(jl::RectTransform* marker, const char* tag) const {
    if (!marker) return;
    const jl::GameObject* car = jl::GameObject::FindWithTag(tag);
    jl::GameObject& o = marker->gameObject();
    if (o.activeSelf() != (car != nullptr)) o.SetActive(car != nullptr);
    if (car) marker->anchoredPosition = MapPoint(car->transform().position());
}

void CourseMap::Update() {
    Place(opponentMarker, "Opponent");
    Place(playerMarker, "Player");
}

void CourseMap::Reflect(jl::TypeBuilder<CourseMap>& b) {
    b.Field("worldMin", &CourseMap::worldMin)
        .Field("worldMax", &CourseMap::worldMax)
        .Field("playerMarker", &CourseMap::playerMarker)
        .Field("opponentMarker", &CourseMap::opponentMarker);
}
JL_REGISTER(CourseMap)
