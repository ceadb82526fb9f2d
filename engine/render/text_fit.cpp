#include "engine/render/text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/text/clusters.h"
#include "engine/text/line_break.h"

namespace engine {

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += (i > 0 ? "\n" : "") + lines[i];
    }
    return out;
}

// Measuring at one pixel size against one rectangle.
class Fitter {
  public:
    Fitter(TextMeasure& measure, const FitRequest& request, int pixelSize)
        : _measure(measure), _request(request), _pixelSize(pixelSize) {}

    int Width(std::string_view line) { return _measure.LineWidth(line, _pixelSize); }

    /// The lines as drawn: broken at the width when wrapped, else only where the text breaks.
    std::vector<std::string> Lines(std::string_view text) {
        const std::string broken =
            _request.wrap ? BreakLines(text, std::max(1, _request.width),
                                       [this](std::string_view piece) { return Width(piece); })
                          : std::string(text);
        std::vector<std::string> lines;
        for (std::size_t start = 0;;) {
            const std::size_t newline = broken.find('\n', start);
            lines.push_back(broken.substr(
                start, newline == std::string::npos ? std::string::npos : newline - start));
            if (newline == std::string::npos) {
                return lines;
            }
            start = newline + 1;
        }
    }

    /// Every line within the width, and, wrapped, every line after the first within the height.
    bool Fits(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (Width(line) > _request.width) {
                return false;
            }
        }
        return !_request.wrap || lines.size() <= 1 ||
               _measure.BlockHeight(static_cast<int>(lines.size()), _pixelSize) <= _request.height;
    }

    /// The most lines the height holds; at least one.
    std::size_t LinesThatFit(std::size_t lines) {
        std::size_t fit = 1;
        while (fit < lines &&
               _measure.BlockHeight(static_cast<int>(fit + 1), _pixelSize) <= _request.height) {
            ++fit;
        }
        return fit;
    }

    /// The longest start of `line`, whole clusters, that fits the width with "…" after it.
    std::string Cut(std::string_view line) {
        std::vector<std::size_t> ends{0};
        for (std::size_t at = 0; at < line.size();) {
            at = ClusterEnd(line, at);
            ends.push_back(at);
        }
        const auto with = [&](std::size_t count) {
            std::string_view start = line.substr(0, ends[count]);
            while (!start.empty() && start.back() == ' ') {
                start.remove_suffix(1);
            }
            return std::string(start) + std::string(kEllipsis);
        };
        // The width grows with the clusters kept, so the longest that fits is found by halves;
        // "…" alone is what is left when nothing fits.
        std::size_t low = 0, high = ends.size() - 1;
        while (low < high) {
            const std::size_t middle = (low + high + 1) / 2;
            if (Width(with(middle)) <= _request.width) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return with(low);
    }

    FittedText Ellipsis(std::string_view text, std::int32_t fontSize) {
        std::vector<std::string> lines = Lines(text);
        bool cut = false;
        if (!_request.wrap) {
            for (std::string& line : lines) {
                if (Width(line) > _request.width) {
                    line = Cut(line);
                    cut = true;
                }
            }
        } else {
            const std::size_t kept = LinesThatFit(lines.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const bool more = i + 1 < lines.size();
                if (Width(lines[i]) > _request.width || (i + 1 == kept && more)) {
                    lines[i] = Cut(lines[i]);
                    lines.resize(i + 1);
                    cut = true;
                    break;
                }
            }
        }
        return {Joined(lines), fontSize, _pixelSize, cut};
    }

  private:
    TextMeasure& _measure;
    const FitRequest& _request;
    int _pixelSize;
};

}  // namespace

int PixelSizeOf(std::int32_t fontSize, float pixelsPerUnit) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelsPerUnit)));
}

FittedText FitText(std::string_view text, const FitRequest& request, TextMeasure& measure) {
    const int pixelSize = PixelSizeOf(request.fontSize, request.pixelsPerUnit);
    Fitter full(measure, request, pixelSize);
    // A rectangle without a width has nothing to fit to.
    const bool measured = request.overflow != TextOverflow::Visible && request.width > 0;
    if (text.empty() || (!measured && !request.wrap)) {
        return {std::string(text), request.fontSize, pixelSize, false};
    }
    std::vector<std::string> lines = full.Lines(text);
    if (!measured || full.Fits(lines)) {
        return {Joined(lines), request.fontSize, pixelSize, false};
    }
    if (request.overflow == TextOverflow::Ellipsis) {
        return full.Ellipsis(text, request.fontSize);
    }
    // Shrink: the text is wider or taller the larger its size, so the largest size that fits
    // is found by halves between the least size and the label's, which does not fit.
    const std::int32_t least = std::clamp(request.minFontSize, 1, request.fontSize);
    std::int32_t low = least, high = request.fontSize - 1;
    std::int32_t best = 0;
    std::string bestText;
    while (low <= high) {
        const std::int32_t middle = low + (high - low + 1) / 2;
        Fitter at(measure, request, PixelSizeOf(middle, request.pixelsPerUnit));
        std::vector<std::string> tried = at.Lines(text);
        if (at.Fits(tried)) {
            best = middle;
            bestText = Joined(tried);
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (best > 0) {
        return {bestText, best, PixelSizeOf(best, request.pixelsPerUnit), false};
    }
    Fitter smallest(measure, request, PixelSizeOf(least, request.pixelsPerUnit));
    return smallest.Ellipsis(text, least);
}

}  // namespace engine
