#include "prints/FontMeasurer.h"

#include <cmath>

namespace prints {

namespace {

struct FamilySubstitute {
    QString named;
    QString drawnWith;
    QFont::StyleHint hint;
};

const std::vector<FamilySubstitute>& Substitutes()
{
    static const std::vector<FamilySubstitute> substitutes{
        {kTimes, QStringLiteral("Liberation Serif"), QFont::Serif},
        {kCourier, QStringLiteral("Liberation Mono"), QFont::TypeWriter},
        {kArial, QStringLiteral("Liberation Sans"), QFont::SansSerif},
    };
    return substitutes;
}

} // namespace

QFont ReportFont(const FontSpec& style)
{
    QFont font;
    font.setFamily(style.family);
    for (const FamilySubstitute& substitute : Substitutes()) {
        if (style.family.compare(substitute.named, Qt::CaseInsensitive) == 0) {
            font.setFamily(substitute.drawnWith);
            font.setStyleHint(substitute.hint);
            break;
        }
    }
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    // Hinting would fit the letters to the pixels of one device and change the widths with it.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

FontMeasurer::FontMeasurer() : reference_(1, 1, QImage::Format_ARGB32)
{
    const int dotsPerMeter = static_cast<int>(std::lround(kDotsPerInch / 0.0254));
    reference_.setDotsPerMeterX(dotsPerMeter);
    reference_.setDotsPerMeterY(dotsPerMeter);
}

const QFontMetricsF& FontMeasurer::metrics(const FontSpec& font) const
{
    for (const auto& [style, metrics] : cache_)
        if (style == font)
            return metrics;
    // A report uses a handful of fonts; a long run of shrunk cells must not grow this forever.
    if (cache_.size() >= 64)
        cache_.clear();
    cache_.emplace_back(font, QFontMetricsF(ReportFont(font), &reference_));
    return cache_.back().second;
}

double FontMeasurer::width(const FontSpec& font, const QString& text) const
{
    return metrics(font).horizontalAdvance(text) / kDotsPerInch;
}

double FontMeasurer::lineHeight(const FontSpec& font) const
{
    return metrics(font).lineSpacing() / kDotsPerInch;
}

const TextMeasurer& StandardMeasurer()
{
    // Never destroyed: its fonts must not outlive the application's font database at exit.
    static const FontMeasurer* const measurer = new FontMeasurer;
    return *measurer;
}

} // namespace prints
