/*
 * Grows each triangle of a label's mesh outwards and keeps the outline's colour and width in a
 * material owned by this component. Start settles the material, takes from it the values nobody
 * gave, registers with the label as a mesh modifier and refreshes. ModifyMesh copies the label's
 * vertices into the shared list, _ProcessVertices rewrites them there one triangle at a time, and
 * the result replaces the caller's vertices. Reflect records which values were given, and Start
 * relies on those marks.
 */
#include "engine/render/outline_ex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

Vector2 XY(Vector3 position) {
    return {position.x, position.y};
}

float Length(Vector2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

/// The unit vector along v, or zero for a zero vector (an edge of length 0).
Vector2 Normalised(Vector2 v) {
    const float length = Length(v);
    return length > 0 ? Vector2{v.x / length, v.y / length} : Vector2{};
}

float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}

// What a field the scene data left out is written as, so that a copy leaves it out too; no
// scene data gives a colour or a width below zero.
constexpr Color kLeftOutColor{-1, -1, -1, -1};
constexpr std::int32_t kLeftOutWidth = std::numeric_limits<std::int32_t>::min();

}  // namespace

// Without a Text beside it the component only warns, and it never registers as a modifier.
void OutlineEx::Start() {
    Text* label = Owner().GetComponent<Text>();
    if (!label) {
        GetLog().Warning("OutlineEx on " + Owner().Name() + " has no label to outline");
        return;
    }
    // Each label owns its copy, so two labels of one material keep their own colours.
    _material = Material{std::string(Material::kOutlineShader), {}, {}};
    // If the file cannot be loaded, the plain outline material set above stays, so the fields
    // still have a material to go into. The label is given Source in either case.
    if (!Source.Empty()) {
        std::string error;
        if (auto loaded = LoadMaterial(GetWorld().Assets(), Source.path, error)) {
            _material = std::move(*loaded);
        } else {
            GetLog().Warning("OutlineEx on " + Owner().Name() + ": " + error);
        }
        label->SetMaterial(Source);
    }
    // The material's values must be read before _Refresh below, which writes the fields over them.
    // A material without the property leaves the field at its default.
    if (ColorFromSource()) {
        OutlineColor = _material.GetColor(kColorProperty, OutlineColor);
    }
    if (WidthFromSource()) {
        // The file holds a float and the field a whole number, so 2.5 becomes 3.
        OutlineWidth = static_cast<std::int32_t>(
            std::lround(_material.GetFloat(kWidthProperty, static_cast<float>(OutlineWidth))));
    }
    if (Canvas* canvas = Canvas::Of(Owner())) {
        if (!canvas->HasShaderChannels(ShaderChannel::TexCoord1)) {
            canvas->AddShaderChannels(ShaderChannel::TexCoord1);
        }
        if (!canvas->HasShaderChannels(ShaderChannel::TexCoord2)) {
            canvas->AddShaderChannels(ShaderChannel::TexCoord2);
        }
    }
    label->AddMeshModifier(*this);
    // Comes after the modifier is added, so the rebuild it asks for already passes through
    // ModifyMesh.
    _Refresh();
}

// The label was handed a reference to this object, so it has to let go of it before the object is
// gone.
void OutlineEx::OnDestroy() {
    if (Text* label = Owner().GetComponent<Text>()) {
        label->RemoveMeshModifier(*this);
    }
}

void OutlineEx::_Refresh() {
    _material.SetColor(kColorProperty, OutlineColor);
    _material.SetFloat(kWidthProperty, static_cast<float>(OutlineWidth));
    if (Text* label = Owner().GetComponent<Text>()) {
        // The growth is part of the vertices, so a new width shows only once the mesh is rebuilt.
        label->SetVerticesDirty();
    }
}

void OutlineEx::ModifyMesh(std::vector<TextVertex>& vertices) {
    m_VetexList.assign(vertices.begin(), vertices.end());
    _ProcessVertices();
    vertices.clear();
    vertices.insert(vertices.end(), m_VetexList.begin(), m_VetexList.end());
}

void OutlineEx::_ProcessVertices() {
    // Written as i + 3 <= size because size is unsigned, and size - 3 would wrap round for an
    // empty list.
    for (std::size_t i = 0; i + 3 <= m_VetexList.size(); i += 3) {
        const TextVertex a = m_VetexList[i];
        const TextVertex b = m_VetexList[i + 1];
        const TextVertex c = m_VetexList[i + 2];
        const Vector2 pa = XY(a.position);
        const Vector2 pb = XY(b.position);
        const Vector2 pc = XY(c.position);

        const Vector2 minPosition = _Min(pa, pb, pc);
        const Vector2 maxPosition = _Max(pa, pb, pc);
        // This is the middle of the bounding box, not the average of the corners. For (0, 0), (10,
        // 0), (10, 4) it is (5, 2), which leaves every corner clearly on one side along both axes.
        const Vector2 posCenter = (minPosition + maxPosition) * 0.5f;

        // The edge closer to horizontal becomes the triangle's x direction.
        Vector2 triangleX, triangleY, uvX, uvY;
        const Vector2 right{1, 0};
        // Edges are compared by direction alone, hence the unit vectors, and the absolute value
        // lets an edge running left count as horizontal. Only a to b and b to c are considered,
        // and a tie takes b to c as x. Each texture edge is picked along with its position edge,
        // so the two stay matched.
        if (std::abs(Dot(Normalised(pb - pa), right)) > std::abs(Dot(Normalised(pc - pb), right))) {
            triangleX = pb - pa;
            triangleY = pc - pb;
            uvX = b.uv0 - a.uv0;
            uvY = c.uv0 - b.uv0;
        } else {
            triangleX = pc - pb;
            triangleY = pb - pa;
            uvX = c.uv0 - b.uv0;
            uvY = b.uv0 - a.uv0;
        }

        // Taken from the coordinates before they grow; afterwards they would also span the margin.
        const Vector2 minUv = _Min(a.uv0, b.uv0, c.uv0);
        const Vector2 maxUv = _Max(a.uv0, b.uv0, c.uv0);
        const Vector4 uvOrigin{minUv.x, minUv.y, maxUv.x, maxUv.y};

        m_VetexList[i] =
            _SetNewPosAndUV(a, OutlineWidth, posCenter, triangleX, triangleY, uvX, uvY, uvOrigin);
        m_VetexList[i + 1] =
            _SetNewPosAndUV(b, OutlineWidth, posCenter, triangleX, triangleY, uvX, uvY, uvOrigin);
        m_VetexList[i + 2] =
            _SetNewPosAndUV(c, OutlineWidth, posCenter, triangleX, triangleY, uvX, uvY, uvOrigin);
    }
}

// Moves one corner away from the centre by the width on both axes and shifts uv0 in proportion.
// For the triangle (0, 0), (10, 0), (10, 4) with uv0 (0, 0), (1, 0), (1, 1) and width 2, the last
// corner goes to (12, 6) and its uv0 to (1 + 2/10, 1 + 2/4) = (1.2, 1.5).
TextVertex OutlineEx::_SetNewPosAndUV(TextVertex pVertex, std::int32_t pOutLineWidth,
                                      Vector2 pPosCenter, Vector2 pTriangleX, Vector2 pTriangleY,
                                      Vector2 pUVX, Vector2 pUVY, Vector4 pUVOrigin) {
    const auto width = static_cast<float>(pOutLineWidth);
    // A vertex exactly on a centre line moves to the negative side.
    const float xOffset = pVertex.position.x > pPosCenter.x ? width : -width;
    const float yOffset = pVertex.position.y > pPosCenter.y ? width : -width;
    pVertex.position.x += xOffset;
    pVertex.position.y += yOffset;

    // An edge of length 0 gives no texture distance per unit, so that move keeps the
    // coordinates it had rather than dividing by zero.
    if (const float lengthX = Length(pTriangleX); lengthX > 0) {
        // The sign undoes the edge's direction. If the edge runs left, its texture step is
        // negative too, and flipping the offset makes a move to the right raise u as before.
        const float sx = Dot(pTriangleX, {1, 0}) > 0 ? 1.0f : -1.0f;
        pVertex.uv0 = pVertex.uv0 + pUVX * (xOffset * sx / lengthX);
    }
    if (const float lengthY = Length(pTriangleY); lengthY > 0) {
        const float sy = Dot(pTriangleY, {0, 1}) > 0 ? 1.0f : -1.0f;
        pVertex.uv0 = pVertex.uv0 + pUVY * (yOffset * sy / lengthY);
    }

    pVertex.uv1 = {pUVOrigin.x, pUVOrigin.y};
    pVertex.uv2 = {pUVOrigin.z, pUVOrigin.w};
    return pVertex;
}

float OutlineEx::_Min(float pA, float pB, float pC) {
    return std::min(std::min(pA, pB), pC);
}

float OutlineEx::_Max(float pA, float pB, float pC) {
    return std::max(std::max(pA, pB), pC);
}

// Each axis is taken on its own, so the result is a corner of the bounding box and need not be one
// of the three points.
Vector2 OutlineEx::_Min(Vector2 pA, Vector2 pB, Vector2 pC) {
    return {_Min(pA.x, pB.x, pC.x), _Min(pA.y, pB.y, pC.y)};
}

Vector2 OutlineEx::_Max(Vector2 pA, Vector2 pB, Vector2 pC) {
    return {_Max(pA.x, pB.x, pC.x), _Max(pA.y, pB.y, pC.y)};
}

// A value that would come from Source is offered to the visitor as its left-out marker, and
// getting the marker back unchanged means nothing was given. Scene data that plainly says white
// therefore still sets _colorGiven, and Start then keeps white whatever the material holds.
void OutlineEx::Reflect(FieldVisitor& fields) {
    // Loading sets a field only when the scene data gives it.
    Color color = ColorFromSource() ? kLeftOutColor : OutlineColor;
    fields.Field("OutlineColor", color);
    if (color != kLeftOutColor) {
        OutlineColor = color;
        _colorGiven = true;
    }
    std::int32_t width = WidthFromSource() ? kLeftOutWidth : OutlineWidth;
    fields.Field("OutlineWidth", width);
    if (width != kLeftOutWidth) {
        OutlineWidth = width;
        _widthGiven = true;
    }
    fields.Field("Source", Source);
}

}  // namespace engine
