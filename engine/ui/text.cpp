/*
 * Holds what a label shows and tells the renderer when that changes. Each setter first brings its
 * argument into the allowed form, then compares it with the stored one, and marks the geometry
 * dirty only on a real difference. The modifier list is held through weak entries that turn empty
 * when a modifier is destroyed, so each walk over it tests the entry first.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <utility>

#include "engine/text/utf8.h"
#include "engine/ui/field_checks.h"

namespace engine {

std::string Text::Checked(std::string value) {
    if (IsValidUtf8(value)) {
        return value;
    }
    GetLog().Warning("label text on " + Owner().Name() + " is not valid UTF-8; bad bytes replaced");
    return SanitizeUtf8(value);
}

void Text::SetValue(std::string value) {
    // Cleaned before the comparison, so setting the same invalid text every frame logs each time
    // but does not rebuild the label.
    value = Checked(std::move(value));
    if (value != _value) {
        _value = std::move(value);
        SetVerticesDirty();
    }
}

void Text::SetFontSize(std::int32_t size) {
    // Raised to 1 before the comparison: 0 on a label already at size 1 changes nothing.
    size = std::max<std::int32_t>(size, 1);
    if (size != _fontSize) {
        _fontSize = size;
        SetVerticesDirty();
    }
}

void Text::SetAlignment(TextAnchor alignment) {
    if (alignment != _alignment) {
        _alignment = alignment;
        SetVerticesDirty();
    }
}

void Text::SetWrap(bool wrap) {
    if (wrap != _wrap) {
        _wrap = wrap;
        SetVerticesDirty();
    }
}

void Text::SetOverflow(TextOverflow overflow) {
    if (overflow != _overflow) {
        _overflow = overflow;
        SetVerticesDirty();
    }
}

void Text::SetMinFontSize(std::int32_t size) {
    size = std::max<std::int32_t>(size, 1);
    if (size != _minFontSize) {
        _minFontSize = size;
        SetVerticesDirty();
    }
}

void Text::AddMeshModifier(TextMeshModifier& modifier) {
    // Entries of destroyed modifiers are dropped here, so the list does not keep growing.
    std::erase_if(_modifiers, [](const Ref<TextMeshModifier>& ref) { return !ref; });
    if (std::find(_modifiers.begin(), _modifiers.end(), &modifier) == _modifiers.end()) {
        _modifiers.emplace_back(modifier);
        SetVerticesDirty();
    }
}

void Text::RemoveMeshModifier(TextMeshModifier& modifier) {
    // Empty entries are removed and counted too, so the label can turn dirty even if this modifier
    // was not registered.
    const auto removed = std::erase_if(_modifiers, [&modifier](const Ref<TextMeshModifier>& ref) {
        return !ref || ref == &modifier;
    });
    if (removed > 0) {
        SetVerticesDirty();
    }
}

std::vector<TextMeshModifier*> Text::MeshModifiers() const {
    std::vector<TextMeshModifier*> live;
    for (const auto& modifier : _modifiers) {
        if (modifier) {
            live.push_back(modifier.Get());
        }
    }
    return live;
}

void Text::ApplyMeshModifiers(std::vector<TextVertex>& vertices) {
    // A modifier may register, remove or destroy others while it runs, so walk a snapshot and
    // look at each entry again just before its turn.
    const std::vector<Ref<TextMeshModifier>> snapshot = _modifiers;
    // Each modifier works on the vertices the previous one left. One added during the walk waits
    // for the next rebuild; one removed but still alive still runs in this one.
    for (const auto& modifier : snapshot) {
        if (TextMeshModifier* live = modifier.Get()) {
            live->ModifyMesh(vertices);
        }
    }
}

void Text::Reflect(FieldVisitor& fields) {
    fields.Field("Value", _value);
    _value = Checked(std::move(_value));
    fields.Field("FontSize", _fontSize);
    _fontSize = std::max<std::int32_t>(_fontSize, 1);
    fields.Field("Color", _color);
    // LowerRight is the last enumerator and MiddleCenter the member's initial value; keep this
    // line in step when either changes in the header.
    EnumField(fields, "Alignment", _alignment, TextAnchor::LowerRight, TextAnchor::MiddleCenter,
              GetLog());
    fields.Field("Wrap", _wrap);
    EnumField(fields, "Overflow", _overflow, TextOverflow::Shrink, TextOverflow::Visible, GetLog());
    fields.Field("MinFontSize", _minFontSize);
    _minFontSize = std::max<std::int32_t>(_minFontSize, 1);
    fields.Field("RaycastTarget", _raycastTarget);
    fields.Field("Material", _material);
}

}  // namespace engine
