#pragma once

#include "prints/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <utility>
#include <vector>

namespace prints {

// The Qt font that draws a font of the prints. The families they name are drawn with the
// Liberation fonts, which have the same letter widths: TIMES NEW ROMAN with Liberation Serif,
// Courier New with Liberation Mono, Arial with Liberation Sans (any letter case). Other families
// are asked for by their own name.
QFont ReportFont(const FontSpec& style);

// Measures on the real fonts at a fixed resolution, whatever the screen, so that a report lays
// out the same on every machine and as it is drawn on the PDF, which uses the same resolution.
// Fonts are sized in whole pixels: at 1440 dots per inch (20 pixels a point) every size in
// twentieths of a point, so every size the prints use, is exact.
class FontMeasurer final : public TextMeasurer {
public:
    static constexpr int kDotsPerInch = 1440;

    FontMeasurer();
    double width(const FontSpec& font, const QString& text) const override;
    double lineHeight(const FontSpec& font) const override;

private:
    const QFontMetricsF& metrics(const FontSpec& font) const;

    QImage reference_; // the device whose resolution the fonts are measured at
    mutable std::vector<std::pair<FontSpec, QFontMetricsF>> cache_;
};

// One shared measurer for the program's reports (created on first use; needs the application).
const TextMeasurer& StandardMeasurer();

} // namespace prints
