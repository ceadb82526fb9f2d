// OutlineEx: a thick outline around a label's glyphs, drawn by the label's material rather than
// by extra copies of the text. At every rebuild of the label's geometry it grows each glyph
// triangle by OutlineWidth on every side, moves the texture coordinates (uv0) by the matching
// texture distance so the glyph keeps its size and place, and stores the glyph's unstretched
// texture rectangle in uv1 (min corner) and uv2 (max corner). On its first frame it gives the
// label its own copy of the Source material with "_OutlineColor" and "_OutlineWidth" set, and
// makes the label's canvas pass texture channels 1 and 2 on. The renderer reads that copy
// (LabelMaterial) to draw the glyph inside the rectangle and the outline colour around it.
//
// A colour or width the scene data leaves out (one still at its default, white or 1, that no
// scene data or code gave) is the Source material's, read at the first frame; one given wins,
// pushed into the copy by _Refresh. A triangle with an edge of length 0 has no texture scale
// along that edge, so that step leaves its texture coordinates as they are. A trailing group of
// fewer than three vertices is left unchanged. Changing the fields later takes effect at the
// next _Refresh.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/material_file.h"
#include "engine/ui/material_asset.h"
#include "engine/ui/text_mesh_modifier.h"

namespace engine {

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};

class OutlineEx final : public TextMeshModifier {
  public:
    static constexpr std::string_view kColorProperty = "_OutlineColor";
    static constexpr std::string_view kWidthProperty = "_OutlineWidth";

    static constexpr Color kDefaultColor{1, 1, 1, 1};
    static constexpr std::int32_t kDefaultWidth = 1;

    Color OutlineColor = kDefaultColor;
    std::int32_t OutlineWidth = kDefaultWidth;
    MaterialAsset Source;

    void ModifyMesh(std::vector<TextVertex>& vertices) override;
    /// The label's own material: a copy of Source with the outline properties set; empty until
    /// the first frame.
    const Material& LabelMaterial() const { return _material; }
    /// Pushes colour and width into the label's material and asks for a rebuild.
    void _Refresh();

    void Reflect(FieldVisitor& fields) override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void _ProcessVertices();
    static TextVertex _SetNewPosAndUV(TextVertex pVertex, std::int32_t pOutLineWidth,
                                      Vector2 pPosCenter, Vector2 pTriangleX, Vector2 pTriangleY,
                                      Vector2 pUVX, Vector2 pUVY, Vector4 pUVOrigin);
    static float _Min(float pA, float pB, float pC);
    static float _Max(float pA, float pB, float pC);
    static Vector2 _Min(Vector2 pA, Vector2 pB, Vector2 pC);
    static Vector2 _Max(Vector2 pA, Vector2 pB, Vector2 pC);
    bool ColorFromSource() const { return !_colorGiven && OutlineColor == kDefaultColor; }
    bool WidthFromSource() const { return !_widthGiven && OutlineWidth == kDefaultWidth; }

    // One working list for every label: labels are rebuilt one at a time on the main thread,
    // and sharing it means a rebuild allocates nothing once the list has grown.
    static inline std::vector<TextVertex> m_VetexList;

    Material _material;
    // Given by scene data, so kept even where it equals the default.
    bool _colorGiven = false;
    bool _widthGiven = false;
};

}  // namespace engine
