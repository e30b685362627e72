#pragma once

#include "prints/ReportDocument.h"

namespace testing_support {

// Exact figures in the proportions of the real fonts, so that a landscape register fits its
// page: every character is size / 128 inches wide, a line size / 64 inches high (at 8 pt "E" is
// 1/16 in and a line 1/8 in). Powers of two keep sums and differences exact.
class RegisterMeasurer final : public prints::TextMeasurer {
public:
    double width(const prints::FontSpec& font, const QString& text) const override
    {
        return static_cast<double>(text.size()) * font.size / 128;
    }
    double lineHeight(const prints::FontSpec& font) const override { return font.size / 64; }
};

} // namespace testing_support
