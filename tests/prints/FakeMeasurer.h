#pragma once

#include "prints/ReportDocument.h"

#include <vector>

namespace testing_support {

// Exact figures for layout tests, all powers of two so that sums and differences stay exact:
// every character is size / 64 inches wide (bold or not), a line is size / 32 inches high. At
// 8 pt: "E" is 0.125 in, a line 0.25 in. Records the sizes it measured texts at.
class FakeMeasurer final : public prints::TextMeasurer {
public:
    double width(const prints::FontSpec& font, const QString& text) const override
    {
        measuredSizes.push_back(font.size);
        return static_cast<double>(text.size()) * font.size / 64;
    }
    double lineHeight(const prints::FontSpec& font) const override { return font.size / 32; }

    mutable std::vector<double> measuredSizes;
};

} // namespace testing_support
