// A label: UTF-8 text drawn inside its object's rectangle at a font size, in a colour, placed by
// one of nine anchors and wrapped at the rectangle's width or not. Labels do not take pointer
// input unless told to. Text that is not valid UTF-8 is shown with the bad bytes replaced.
// Changing what the label shows marks its geometry dirty; the renderer then rebuilds it and runs
// the registered mesh modifiers over the new triangles (ApplyMeshModifiers). The renderer, which
// has the fonts, also measures the text to apply the overflow mode, at the size it draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_mesh_modifier.h"

namespace engine {

enum class TextAnchor : std::int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// What a label does with text that does not fit its rectangle. Visible draws it past the edges
/// (wrapped at the width when Wrap is on); Ellipsis cuts it with "…" where it leaves the
/// rectangle (after the last line that fits, when wrapped); Shrink lowers the font size until it
/// fits, down to MinFontSize, and cuts it with "…" if it still does not.
enum class TextOverflow : std::int32_t {
    Visible,
    Ellipsis,
    Shrink,
};

class Text : public Graphic {
  public:
    Text() : Graphic(Color{0, 0, 0, 1}, false) {}

    const std::string& Value() const { return _value; }
    void SetValue(std::string value);
    std::int32_t FontSize() const { return _fontSize; }
    /// At least 1.
    void SetFontSize(std::int32_t size);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap);
    TextOverflow Overflow() const { return _overflow; }
    void SetOverflow(TextOverflow overflow);
    /// The least font size Shrink goes down to; at least 1.
    std::int32_t MinFontSize() const { return _minFontSize; }
    void SetMinFontSize(std::int32_t size);

    /// Adds a modifier to run after every rebuild; adding one twice keeps one entry.
    void AddMeshModifier(TextMeshModifier& modifier);
    void RemoveMeshModifier(TextMeshModifier& modifier);
    /// The registered modifiers still alive, in registration order.
    std::vector<TextMeshModifier*> MeshModifiers() const;
    /// For the renderer: runs every live modifier, in order, over freshly built triangles.
    void ApplyMeshModifiers(std::vector<TextVertex>& vertices);

    void Reflect(FieldVisitor& fields) override;

  private:
    std::string Checked(std::string value);

    std::string _value;
    std::int32_t _fontSize = 14;
    TextAnchor _alignment = TextAnchor::MiddleCenter;
    bool _wrap = true;
    TextOverflow _overflow = TextOverflow::Visible;
    std::int32_t _minFontSize = 10;
    std::vector<Ref<TextMeshModifier>> _modifiers;
};

}  // namespace engine
