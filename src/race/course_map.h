// The course map of a track: a top-down picture of the course with a marker on it for the player
// and, in a race, for the opponent, placed from their positions every frame.
#pragma once

#include "platform/ui.h"

class CourseMap : public jl::Component {
    JL_COMPONENT(CourseMap, jl::Component)
    jl::Vec2 worldMin{-100};  // world x and z at the picture's bottom-left corner
    jl::Vec2 worldMax{100};   // … and at its top-right corner
    jl::RectTransform* playerMarker = nullptr;
    jl::RectTransform* opponentMarker = nullptr;

    // Where on the map (canvas units from its centre) a world position lies.
    jl::Vec2 MapPoint(jl::Vec3 world) const;

protected:
    void Update() override;

private:
    void Place(jl::RectTransform* marker, const char* tag) const;
};
