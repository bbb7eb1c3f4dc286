/*
 * Turns one finger's motion around the wheel picture into a signed angle, which other code reads
 * as a steering value through GetInput. Start looks up the picture's components and adds pointer
 * listeners that merely record the touch. Update then does the work each frame: it turns the wheel
 * while held, lets it spring back once released, and rotates the picture to match.
 */
#include "input/setir.h"

#include <cmath>

#include "platform/math.h"
#include "platform/reflect.h"

float Setir::maxAngle = 500;
float Setir::wheelAngle = 0;

float Setir::GetInput() {
    // Rounded to thousandths: 123.4 of 500 degrees gives 246.8, then 247, so 0.247. maxAngle must
    // not be 0.
    return jl::RoundToEven(wheelAngle / maxAngle * 1000.0f) / 1000.0f;
}

int Setir::GetAngle() const {
    // Rounds downwards, so -0.5 reads as -1, not 0.
    return static_cast<int>(std::floor(wheelAngle));
}

float Setir::FingerAngle(jl::Vec2 p) const {
    const jl::Vec2 d = p - wheelCenter;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The centre itself has no direction, and dividing by its zero length would give NaN.
    if (length == 0) return 0;
    const float cosine = jl::Clamp(d.y / length, -1.0f, 1.0f);  // dot with (0, 1)
    return std::acos(cosine) * jl::kRad2Deg;
}

void Setir::Start() {
    if (!setir) return;
    wheelRect = setir->GetComponent<jl::RectTransform>();
    canvasGroup = setir->GetComponent<jl::CanvasGroup>();
    eventTrigger = setir->GetComponent<jl::EventTrigger>();
    const jl::Vec3 centre = setir->transform().position();
    wheelCenter = {centre.x, centre.y};
    if (canvasGroup) canvasGroup->alpha = defaultAlpha;
    if (!eventTrigger) return;
    using jl::EventTriggerType;
    m_listeners.push_back(
        eventTrigger->AddListener(EventTriggerType::PointerDown, [this](jl::PointerEventData& e) {
            e.Use();
            isHold = true;
            touchPos = e.position;
            // Measuring from where the finger lands keeps the wheel from jumping to it on the
            // first turn.
            wheelTempAngle = FingerAngle(touchPos);
        }));
    m_listeners.push_back(
        eventTrigger->AddListener(EventTriggerType::Drag, [this](jl::PointerEventData& e) {
            e.Use();
            touchPos = e.position;
        }));
    m_listeners.push_back(eventTrigger->AddListener(
        EventTriggerType::EndDrag, [this](jl::PointerEventData&) { isHold = false; }));
    // A tap too short to become a drag lets go as well; otherwise the wheel would stay held at
    // its angle, neither turning nor springing back, until some later drag ended.
    m_listeners.push_back(eventTrigger->AddListener(
        EventTriggerType::PointerUp, [this](jl::PointerEventData&) { isHold = false; }));
}

void Setir::OnDestroy() {
    // The listeners capture this component, so they must go before it does, unless the trigger was
    // destroyed first.
    if (!eventTrigger || eventTrigger->destroyed()) return;
    for (int id : m_listeners) eventTrigger->RemoveListener(id);
}

void Setir::Turn() {
    if (canvasGroup) canvasGroup->alpha = activeAlpha;
    wheelNewAngle = FingerAngle(touchPos);
    const jl::Vec2 d = touchPos - wheelCenter;
    if (std::sqrt(d.x * d.x + d.y * d.y) > centerDeadZoneRadius) {
        // The unsigned angle grows clockwise on the right half and counter-clockwise on the
        // left, so the sign follows the half: clockwise finger motion turns the wheel clockwise.
        if (touchPos.x > wheelCenter.x)
            wheelAngle += wheelNewAngle - wheelTempAngle;
        else
            wheelAngle -= wheelNewAngle - wheelTempAngle;
    }
    wheelAngle = jl::Clamp(wheelAngle, -maxAngle, maxAngle);
    // Updated inside the dead zone too, so a finger crossing the centre adds only its latest step
    // on coming out, not the whole angle it skipped.
    wheelTempAngle = wheelNewAngle;
}

void Setir::SpringBack() {
    if (canvasGroup) canvasGroup->alpha = defaultAlpha;
    if (wheelAngle == 0) return;
    // The last step lands on 0 instead of swinging past it: at speed 10, an angle of 25 goes to
    // 15, 5, then 0.
    if (std::fabs(wheelFreeSpeed) > std::fabs(wheelAngle))
        wheelAngle = 0;
    else
        wheelAngle += wheelAngle > 0 ? -wheelFreeSpeed : wheelFreeSpeed;
}

void Setir::Update() {
    // A wheel held while not Interactable matches neither branch and keeps its angle.
    if (isHold && Interactable)
        Turn();
    else if (!isHold)
        SpringBack();
    if (wheelRect) wheelRect->transform().SetLocalEulerAngles({0, 0, -wheelAngle});
}

void Setir::Reflect(jl::TypeBuilder<Setir>& b) {
    b.Field("setir", &Setir::setir)
        .Field("wheelFreeSpeed", &Setir::wheelFreeSpeed)
        .Field("centerDeadZoneRadius", &Setir::centerDeadZoneRadius)
        .Field("defaultAlpha", &Setir::defaultAlpha)
        .Field("activeAlpha", &Setir::activeAlpha)
        .Field("Interactable", &Setir::Interactable)
        .Field("wheelRect", &Setir::wheelRect)
        .Field("canvasGroup", &Setir::canvasGroup)
        .Field("wheelTempAngle", &Setir::wheelTempAngle)
        .Field("wheelNewAngle", &Setir::wheelNewAngle)
        .Field("isHold", &Setir::isHold)
        .Field("wheelCenter", &Setir::wheelCenter)
        .Field("touchPos", &Setir::touchPos)
        .Field("eventTrigger", &Setir::eventTrigger);
}
JL_REGISTER(Setir)
