// The root of a drawn tree of UI objects. The logical screen is 720 x 1280 units with its origin
// at the centre and y up, whatever the window's size; the renderer scales it to fit. A Canvas on
// a root object orders that root's whole tree against the other roots (higher SortOrder is drawn
// later, so on top; see draw_order.h). The additional shader channels say which spare vertex
// channels reach the shaders of the labels below it; an effect that needs one adds it.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// Bits of Canvas::AdditionalShaderChannels.
struct ShaderChannel {
    static constexpr std::int32_t TexCoord1 = 1 << 0;
    static constexpr std::int32_t TexCoord2 = 1 << 1;
    static constexpr std::int32_t TexCoord3 = 1 << 2;
    static constexpr std::int32_t Normal = 1 << 3;
    static constexpr std::int32_t Tangent = 1 << 4;
};

class Canvas : public Component {
  public:
    static constexpr Vector2 kScreenSize{720, 1280};

    std::int32_t SortOrder() const { return _sortOrder; }
    void SetSortOrder(std::int32_t order) { _sortOrder = order; }
    std::int32_t AdditionalShaderChannels() const { return _shaderChannels; }
    void SetAdditionalShaderChannels(std::int32_t channels) { _shaderChannels = channels; }
    /// True when every bit of `channels` is passed on.
    bool HasShaderChannels(std::int32_t channels) const {
        return (_shaderChannels & channels) == channels;
    }
    /// Adds bits, never removes any.
    void AddShaderChannels(std::int32_t channels) { _shaderChannels |= channels; }

    /// The canvas holding `object`: the nearest on it or on one of its parents, or null.
    static Canvas* Of(const GameObject& object);

    void Reflect(FieldVisitor& fields) override;

  private:
    std::int32_t _sortOrder = 0;
    std::int32_t _shaderChannels = 0;
};

}  // namespace engine
