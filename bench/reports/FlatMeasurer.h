#pragma once

#include "prints/ReportDocument.h"

namespace reports_bench {

// Fixed metrics: a report's own work is measured, not the font engine's.
class FlatMeasurer final : public prints::TextMeasurer {
public:
    double width(const prints::FontSpec& font, const QString& text) const override
    {
        return static_cast<double>(text.size()) * font.size / 64;
    }
    double lineHeight(const prints::FontSpec& font) const override { return font.size / 32; }
};

} // namespace reports_bench
