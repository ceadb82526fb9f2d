#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/log/log.h"
#include "engine/ui/vertical_layout_group.h"

namespace engine {
namespace {

// Places this close to an end count as at it, so that float rounding never leaves a list
// "overscrolled" by a hair, and springing forever.
constexpr float kAtEnd = 1e-3f;
// A spring back ends once this close and this slow.
constexpr float kSettledDistance = 0.5f;
constexpr float kSettledSpeed = 10;
// A fling stops below this speed (units per second).
constexpr float kStopSpeed = 1;
// The spring's stiffness: critically damped, it is 96 % of the way back after Elasticity seconds.
constexpr float kSpringRate = 5;
// The release speed is measured over the last part of a drag this long (seconds).
constexpr double kVelocityWindow = 0.1;
// The least length of a scroll bar's handle, in the track's units.
constexpr float kLeastHandle = 24;

float Finite(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The rubber band: a finger `beyond` past an end moves the content this far past it, half as
// far at first and never `band` or more.
float Resisted(float beyond, float band) {
    return beyond * band / (beyond + 2 * band);
}

// The finger's distance past the end that puts the content `shown` past it.
float Unresisted(float shown, float band) {
    return 2 * band * shown / (band - shown);
}

// A drag of `by` from `position` along an axis whose ends are 0 and `range`, past which the
// content follows at the rubber band's resistance. A place farther out than a finger could take
// it (code put it there) moves inwards one to one and not outwards.
float Dragged(float position, float by, float range, float band) {
    const float beyondStart = -position;
    const float beyondEnd = position - range;
    const float outside = std::max(beyondStart, beyondEnd);
    if (outside > 0 && outside >= band * 0.999f) {
        const bool inwards = beyondEnd > 0 ? by < 0 : by > 0;
        return inwards ? position + by : position;
    }
    // Where the finger would have the content without resistance.
    float finger = position;
    if (beyondStart > 0) {
        finger = -Unresisted(beyondStart, band);
    } else if (beyondEnd > 0) {
        finger = range + Unresisted(beyondEnd, band);
    }
    finger += by;
    if (finger < 0) {
        return -Resisted(-finger, band);
    }
    if (finger > range) {
        return range + Resisted(finger - range, band);
    }
    return finger;
}

}  // namespace

// One axis of the viewport and its content, in the viewport's own units: the content's place
// (0 at the start, growing towards the end), how far it can go, and the viewport's length.
struct ScrollView::Span {
    float position = 0;
    float range = 0;
    float view = 0;
    float content = 0;

    bool Overscrolled() const { return position < -kAtEnd || position > range + kAtEnd; }
};

GameObject* ScrollView::UsableContent() const {
    GameObject* content = Content.Get();
    if (content && content->Parent() != &Owner()) {
        if (!_warnedContent) {
            _warnedContent = true;
            GetLog().Warning("scroll view " + Owner().Name() + ": its Content " + content->Name() +
                             " is not a child of the viewport; it stays where it is");
        }
        return nullptr;
    }
    return content;
}

ScrollView::Span ScrollView::Measure(int axis) const {
    const GameObject* content = UsableContent();
    if (!content) {
        return {};
    }
    const RectTransform& view = Owner().Transform();
    const RectTransform& own = content->Transform();
    Span span;
    if (axis == 1) {
        const float height = own.size.y * own.localScale.y;
        const float viewTop = (1 - view.pivot.y) * view.size.y;
        const float contentTop = own.localPosition.y + (1 - own.pivot.y) * height;
        span = {contentTop - viewTop, 0, view.size.y, height};
    } else {
        const float width = own.size.x * own.localScale.x;
        const float viewLeft = -view.pivot.x * view.size.x;
        const float contentLeft = own.localPosition.x - own.pivot.x * width;
        span = {viewLeft - contentLeft, 0, view.size.x, width};
    }
    span.range = std::max(0.0f, span.content - span.view);
    return span;
}

void ScrollView::Place(int axis, float position) {
    GameObject* content = UsableContent();
    if (!content) {
        return;
    }
    const RectTransform& view = Owner().Transform();
    RectTransform& own = content->Transform();
    if (axis == 1) {
        const float height = own.size.y * own.localScale.y;
        own.localPosition.y =
            position + (1 - view.pivot.y) * view.size.y - (1 - own.pivot.y) * height;
    } else {
        const float width = own.size.x * own.localScale.x;
        own.localPosition.x = -view.pivot.x * view.size.x - position + own.pivot.x * width;
    }
}

Vector2 ScrollView::Local(Vector2 point) const {
    const Vector3 local = Owner().ToLocal({point.x, point.y, 0});
    return {local.x, local.y};
}

void ScrollView::ArrangeContent() {
    // The content's own layout fits its height later in this frame's LateUpdate walk; doing it
    // first here means the ends are this frame's.
    if (GameObject* content = UsableContent()) {
        if (auto* layout = content->GetComponent<VerticalLayoutGroup>();
            layout && layout->Enabled()) {
            layout->Arrange();
        }
    }
}

float ScrollView::NormalizedPosition() const {
    const Span span = Measure(MainAxis());
    if (span.range <= kAtEnd) {
        return 0;
    }
    if (span.position <= kAtEnd) {
        return 0;
    }
    if (span.position >= span.range - kAtEnd) {
        return 1;
    }
    return span.position / span.range;
}

void ScrollView::SetNormalizedPosition(float position) {
    ArrangeContent();
    const int axis = MainAxis();
    const Span span = Measure(axis);
    const float share = Finite(std::clamp(position, 0.0f, 1.0f), 0);
    Place(axis, share >= 1 ? span.range : share * span.range);
    _velocity[axis] = 0;
}

bool ScrollView::IsMoving() const {
    if (_dragging) {
        return true;
    }
    for (const int axis : {0, 1}) {
        if (Enabled(axis) && (_velocity[axis] != 0 || Measure(axis).Overscrolled())) {
            return true;
        }
    }
    return false;
}

bool ScrollView::CanMove(bool vertical) const {
    const int axis = vertical ? 1 : 0;
    return Enabled(axis) && Measure(axis).range > kAtEnd;
}

void ScrollView::StopMovement() {
    _velocity[0] = _velocity[1] = 0;
}

void ScrollView::BeginDrag(Vector2 point) {
    _dragging = true;
    _dragPoint = Local(point);
    _travel[0] = _travel[1] = 0;
    _velocity[0] = _velocity[1] = 0;
    _samples.assign(1, Sample{GetTime().UnscaledTime(), {0, 0}});
}

void ScrollView::Drag(Vector2 point) {
    if (!_dragging) {
        return;
    }
    const Vector2 local = Local(point);
    const Vector2 moved = local - _dragPoint;
    _dragPoint = local;
    // A finger moving up pulls a vertical list towards its end, one moving left a horizontal one.
    const float along[2] = {-moved.x, moved.y};
    for (const int axis : {0, 1}) {
        if (!Enabled(axis)) {
            continue;
        }
        _travel[axis] += along[axis];
        const Span span = Measure(axis);
        if (span.range > kAtEnd && along[axis] != 0) {
            Place(axis, Dragged(span.position, along[axis], span.range, span.view * 0.5f));
        }
    }
    // Several moves within one frame keep the last.
    const double now = GetTime().UnscaledTime();
    if (_samples.empty() || _samples.back().time != now) {
        _samples.push_back({now, {}});
    }
    _samples.back().travel[0] = _travel[0];
    _samples.back().travel[1] = _travel[1];
    // What is older than the window is not needed, but for the last sample before it.
    while (_samples.size() > 2 && _samples[1].time <= now - kVelocityWindow) {
        _samples.erase(_samples.begin());
    }
}

void ScrollView::EndDrag(Vector2 point) {
    if (!_dragging) {
        return;
    }
    Drag(point);
    _dragging = false;
    // The speed over the window: from the last sample at or before its start (or the first of
    // the drag) to the release. A finger that rested before letting go has no speed.
    const double now = GetTime().UnscaledTime();
    const Sample* from = &_samples.front();
    for (const Sample& sample : _samples) {
        if (sample.time <= now - kVelocityWindow) {
            from = &sample;
        }
    }
    const double seconds = now - from->time;
    for (const int axis : {0, 1}) {
        const bool flung = Inertia && Enabled(axis) && seconds > 0 && Measure(axis).range > kAtEnd;
        _velocity[axis] =
            flung ? static_cast<float>((_travel[axis] - from->travel[axis]) / seconds) : 0;
    }
    _samples.clear();
}

void ScrollView::Wheel(float notches) {
    if (_dragging || !std::isfinite(notches)) {
        return;
    }
    const int axis = CanMove(true) ? 1 : 0;
    if (!CanMove(axis == 1)) {
        return;
    }
    const Span span = Measure(axis);
    const float by = notches * Finite(ScrollSensitivity, 0);
    Place(axis, std::clamp(span.position - by, 0.0f, span.range));
    _velocity[axis] = 0;
}

void ScrollView::Settle(int axis, float seconds) {
    const Span span = Measure(axis);
    float position = span.position;
    float& velocity = _velocity[axis];
    const float elasticity = std::max(0.0f, Finite(Elasticity, 0));
    if (span.Overscrolled()) {
        const float end = position < 0 ? 0 : span.range;
        if (elasticity <= 0) {
            position = end;
            velocity = 0;
        } else {
            // A critically damped spring, solved exactly over the frame.
            const float rate = kSpringRate / elasticity;
            const float away = position - end;
            const float decay = std::exp(-rate * seconds);
            const float pull = velocity + rate * away;
            const float nextAway = (away + pull * seconds) * decay;
            velocity = (velocity - rate * pull * seconds) * decay;
            position = end + nextAway;
            if (std::abs(nextAway) < kSettledDistance && std::abs(velocity) < kSettledSpeed) {
                position = end;
                velocity = 0;
            }
        }
    } else if (velocity != 0) {
        const float rate = std::clamp(Finite(DecelerationRate, 0), 0.0f, 1.0f);
        if (!Inertia || rate <= 0) {
            velocity = 0;
        } else if (rate >= 1) {
            position += velocity * seconds;
        } else {
            // The speed decays as rate^t: the distance is its integral over the frame.
            const float left = std::pow(rate, seconds);
            position += velocity * (left - 1) / std::log(rate);
            velocity *= left;
        }
        if (std::abs(velocity) < kStopSpeed) {
            velocity = 0;
        }
        if (elasticity <= 0 && (position < 0 || position > span.range)) {
            position = std::clamp(position, 0.0f, span.range);
            velocity = 0;
        }
    }
    if (position != span.position) {
        Place(axis, position);
    }
}

void ScrollView::FollowScrollBar() {
    GameObject* bar = ScrollBar.Get();
    if (!bar) {
        return;
    }
    const int axis = MainAxis();
    const Span span = Measure(axis);
    const bool fits = span.range <= kAtEnd;
    bar->SetActive(!fits);
    if (fits || bar->ChildCount() == 0) {
        return;
    }
    const RectTransform& track = bar->Transform();
    RectTransform& handle = bar->Child(0).Transform();
    const float length = axis == 1 ? track.size.y : track.size.x;
    const float share = span.content > 0 ? span.view / span.content : 1;
    const float least = std::min(kLeastHandle, length);
    const float handleLength = std::clamp(share * length, least, std::max(least, length));
    const float travelled = NormalizedPosition() * (length - handleLength);
    if (axis == 1) {
        handle.size.y = handleLength;
        handle.localPosition.y =
            (1 - track.pivot.y) * length - travelled - (1 - handle.pivot.y) * handleLength;
    } else {
        handle.size.x = handleLength;
        handle.localPosition.x =
            -track.pivot.x * length + travelled + handle.pivot.x * handleLength;
    }
}

void ScrollView::Reflect(FieldVisitor& fields) {
    fields.Field("Content", Content);
    fields.Field("Vertical", Vertical);
    fields.Field("Horizontal", Horizontal);
    fields.Field("Inertia", Inertia);
    fields.Field("DecelerationRate", DecelerationRate);
    fields.Field("Elasticity", Elasticity);
    fields.Field("ScrollSensitivity", ScrollSensitivity);
    fields.Field("ScrollBar", ScrollBar);
}

void ScrollView::LateUpdate() {
    ArrangeContent();
    if (!_dragging) {
        const float seconds = GetTime().UnscaledDeltaTime();
        for (const int axis : {0, 1}) {
            if (Enabled(axis)) {
                Settle(axis, seconds);
            }
        }
    }
    FollowScrollBar();
}

}  // namespace engine
