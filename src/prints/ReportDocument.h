#pragma once

#include "prints/ReportCanvas.h"

#include <QPageSize>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

namespace prints {

enum class Orientation { Portrait, Landscape };

// The paper a report is laid out on.
struct PageFormat {
    QPageSize paper = QPageSize(QPageSize::A4);
    Orientation orientation = Orientation::Portrait;

    // In inches, in the orientation.
    double width() const;
    double height() const;
};

// What the set-up before printing decided for a report.
struct ReportJob {
    QString title;       // the print job's name
    QString printerName; // empty: the system's default printer
    PageFormat format;
    std::filesystem::path pdfFolder{}; // where a PDF saved from the preview is proposed (empty: Qt's choice)
};

// One recorded drawing operation; positions in inches as the canvas takes them.
struct DrawOp {
    enum class Kind { Text, TurnedText, Line, Rectangle, Picture, Pen };
    Kind kind = Kind::Text;
    double x = 0;  // text: anchor on the baseline; line: start; box and picture: one corner
    double y = 0;
    double x2 = 0; // line: end; box and picture: the opposite corner
    double y2 = 0;
    Align align = Align::Left; // Text only
    QString text;
    FontSpec font;             // texts: the font they are drawn in
    double textWidth = 0;      // texts: the width measured when recorded
    double penWidth = 0;       // Pen only
    QImage image;              // Picture only

    // Texts: where the measured text starts and ends along x.
    double left() const;
    double right() const;
};

struct ReportPage {
    std::vector<DrawOp> ops;

    // The text operations (plain and turned), in drawing order.
    std::vector<const DrawOp*> texts() const;
    // Their texts only.
    QStringList textList() const;
    // The first text operation with exactly this text; nullptr when there is none.
    const DrawOp* findText(const QString& text) const;
    // The index of that operation among ops, -1 when there is none.
    int indexOfText(const QString& text) const;
};

// A report generated once and replayed on the preview, the printer or a PDF file.
struct ReportDocument {
    ReportJob job;
    std::vector<ReportPage> pages;
};

// Text widths and line heights for a font, in inches.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const FontSpec& font, const QString& text) const = 0;
    virtual double lineHeight(const FontSpec& font) const = 0;
};

// The canvas that records the operations page by page. It starts on page 1 with the base pen and
// a 10 pt TIMES NEW ROMAN font.
class RecordingCanvas final : public ReportCanvas {
public:
    RecordingCanvas(ReportJob job, const TextMeasurer& measurer);

    double pageWidth() const override { return width_; }
    double pageHeight() const override { return height_; }
    int pageNumber() const override { return static_cast<int>(document_.pages.size()); }
    void newPage() override;

    void setFont(const QString& family, double size) override;
    void setBold(bool on) override { font_.bold = on; }
    void setItalic(bool on) override { font_.italic = on; }
    void setUnderline(bool on) override { font_.underline = on; }
    void setStrikeOut(bool on) override { font_.strikeOut = on; }
    const FontSpec& font() const override { return font_; }

    double textWidth(const QString& text) const override;
    double lineHeight() const override;

    void setPen(double width) override;
    void text(Align align, double x, double y, const QString& text) override;
    void textTurned(double x, double y, const QString& text) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void rectangle(double x1, double y1, double x2, double y2) override;
    void picture(double x1, double y1, double x2, double y2, const QImage& image) override;

    // The pages recorded so far; the canvas starts again on a blank page.
    ReportDocument take();

private:
    void add(DrawOp op) { document_.pages.back().ops.push_back(std::move(op)); }

    ReportDocument document_;
    const TextMeasurer* measurer_;
    double width_;
    double height_;
    FontSpec font_;
    double penX_ = 0;
    double penY_ = 0;
};

// The body of a report: draws all its pages on the canvas.
using ReportGenerator = std::function<void(ReportCanvas&)>;

// Runs the generator once on a recording canvas. A report that draws nothing still has one
// (blank) page. Whatever the generator throws passes through.
ReportDocument GenerateDocument(const ReportJob& job, const TextMeasurer& measurer, const ReportGenerator& generate);

} // namespace prints
