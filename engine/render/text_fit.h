// Making a label's text fit its rectangle, by its overflow mode (engine/ui/text.h), measured at
// the pixel size it is drawn at. Visible leaves the text as it is. Ellipsis cuts it between
// clusters (clusters.h) and ends it with "…" so that it fits the width: each line when the label
// does not wrap, and, when it wraps, the last line that fits the height, after which the rest
// goes. Shrink takes the largest font size from the label's down to its least at which the text
// fits, and cuts it as Ellipsis does at the least size when none does. A first line always fits
// the height, since a rectangle lower than one line still shows it, so a short text is never
// changed, nor is text in a rectangle without a width. Wrapped text comes back with its line
// breaks in, as it is laid out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/text.h"

namespace engine {

/// How to measure text at a pixel size: the width of one line, and the height of a block of
/// lines as they are drawn.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    virtual int LineWidth(std::string_view line, int pixelSize) = 0;
    virtual int BlockHeight(int lines, int pixelSize) = 0;
};

struct FitRequest {
    TextOverflow overflow = TextOverflow::Visible;
    bool wrap = false;
    /// The label's rectangle in pixels.
    int width = 0;
    int height = 0;
    /// Font sizes in the label's units, drawn at `pixelsPerUnit`.
    std::int32_t fontSize = 14;
    std::int32_t minFontSize = 10;
    float pixelsPerUnit = 1;

    friend bool operator==(const FitRequest&, const FitRequest&) = default;
};

struct FittedText {
    /// As laid out: cut and ended with "…" when it had to be, with line breaks when wrapped.
    std::string text;
    std::int32_t fontSize = 0;
    int pixelSize = 0;
    bool cut = false;
};

inline constexpr std::string_view kEllipsis = "…";

/// A font size's pixel size: at least 1.
int PixelSizeOf(std::int32_t fontSize, float pixelsPerUnit);

FittedText FitText(std::string_view text, const FitRequest& request, TextMeasure& measure);

}  // namespace engine
