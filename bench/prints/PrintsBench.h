#pragma once

// What the print benchmarks share: a prompt that answers nothing and a main that runs them inside
// the GUI application the fonts and the PDF writer need.

#include "platform/Prompt.h"
#include "prints/ReportDocument.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace bench {

class SilentPrompt final : public platform::Prompt {
public:
    void showMessage(const QString&) override {}
    bool askYesNo(const QString&, platform::PromptIcon) override { return true; }
    bool askNoOk(const QString&, platform::PromptIcon) override { return true; }
};

// Fixed metrics: a report's own work is measured, not the font engine's.
class FlatMeasurer final : public prints::TextMeasurer {
public:
    double width(const prints::FontSpec& font, const QString& text) const override
    {
        return static_cast<double>(text.size()) * font.size / 64;
    }
    double lineHeight(const prints::FontSpec& font) const override { return font.size / 32; }
};

inline int RunPrintBenchmarks(int argc, char** argv)
{
    // A GUI application, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
