/*
 * Turns the drawing calls of a report into a list of operations per page, which can then be
 * searched or replayed. GenerateDocument builds a RecordingCanvas, lets the generator draw on it
 * and takes the finished pages out. Drawing calls append to the last page, so at least one page
 * has to exist at any time. The font and the pen position are state of the canvas; each text
 * operation gets its own copy of the font.
 */
#include "prints/ReportDocument.h"

#include <utility>

namespace prints {

namespace {

// The paper in inches, portrait. Taken from the size the paper is defined in, so that A4
// (210 x 297 mm) is exact and not rounded to hundredths of an inch.
QSizeF PaperInches(const QPageSize& paper)
{
    const QSizeF size = paper.definitionSize();
    switch (paper.definitionUnits()) {
    case QPageSize::Millimeter:
        return size / 25.4;
    case QPageSize::Inch:
        return size;
    default:
        // Other units go through points, 72 to the inch: 612 points give 8.5 inches.
        return paper.sizePoints() / 72.0;
    }
}

} // namespace

double PageFormat::width() const
{
    const QSizeF size = PaperInches(paper);
    // Paper sizes are defined upright, so landscape swaps the sides: A4 is about 8.27 inches wide
    // in portrait and 11.69 in landscape.
    return orientation == Orientation::Landscape ? size.height() : size.width();
}

double PageFormat::height() const
{
    const QSizeF size = PaperInches(paper);
    return orientation == Orientation::Landscape ? size.width() : size.height();
}

double DrawOp::left() const
{
    if (kind != Kind::Text)
        return x;
    switch (align) {
    case Align::Left:
        return x;
    case Align::Centre:
        // With x = 4 and a measured width of 1, centred text runs from 3.5 to 4.5 and
        // right-aligned text from 3 to 4.
        return x - textWidth / 2;
    case Align::Right:
        return x - textWidth;
    }
    return x;
}

double DrawOp::right() const
{
    return left() + textWidth;
}

// The pointers refer into ops, so they hold only until that vector is changed or destroyed.
std::vector<const DrawOp*> ReportPage::texts() const
{
    std::vector<const DrawOp*> out;
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Kind::Text || op.kind == DrawOp::Kind::TurnedText)
            out.push_back(&op);
    return out;
}

QStringList ReportPage::textList() const
{
    QStringList out;
    for (const DrawOp* op : texts())
        out << op->text;
    return out;
}

const DrawOp* ReportPage::findText(const QString& text) const
{
    const int index = indexOfText(text);
    return index < 0 ? nullptr : &ops[index];
}

int ReportPage::indexOfText(const QString& text) const
{
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        if ((op.kind == DrawOp::Kind::Text || op.kind == DrawOp::Kind::TurnedText) && op.text == text)
            return static_cast<int>(i);
    }
    return -1;
}

RecordingCanvas::RecordingCanvas(ReportJob job, const TextMeasurer& measurer)
    : measurer_(&measurer), width_(job.format.width()), height_(job.format.height())
{
    document_.job = std::move(job);
    // The page must exist before setPen, which records its operation on the last page.
    document_.pages.emplace_back();
    setPen(kStandardPenWidth);
}

void RecordingCanvas::newPage()
{
    // Font, pen position and pen width carry over: no pen operation is repeated here, as the
    // replay keeps the width across pages too.
    document_.pages.emplace_back();
}

void RecordingCanvas::setFont(const QString& family, double size)
{
    font_ = FontSpec{};
    font_.family = family;
    font_.size = size;
}

double RecordingCanvas::textWidth(const QString& text) const
{
    return measurer_->width(font_, text);
}

double RecordingCanvas::lineHeight() const
{
    return measurer_->lineHeight(font_);
}

void RecordingCanvas::setPen(double width)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Pen;
    op.penWidth = width;
    add(std::move(op));
}

void RecordingCanvas::text(Align align, double x, double y, const QString& text)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.x = x;
    op.y = y;
    op.align = align;
    op.text = text;
    op.font = font_;
    // Measured now, in the current font, for left() and right(); painting measures again on its
    // own device.
    op.textWidth = textWidth(text);
    add(std::move(op));
}

void RecordingCanvas::textTurned(double x, double y, const QString& text)
{
    DrawOp op;
    op.kind = DrawOp::Kind::TurnedText;
    op.x = x;
    op.y = y;
    op.text = text;
    op.font = font_;
    op.textWidth = textWidth(text);
    add(std::move(op));
}

void RecordingCanvas::moveTo(double x, double y)
{
    penX_ = x;
    penY_ = y;
}

void RecordingCanvas::lineTo(double x, double y)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.x = penX_;
    op.y = penY_;
    op.x2 = x;
    op.y2 = y;
    add(std::move(op));
    // The end becomes the next start, so successive calls draw a connected path.
    penX_ = x;
    penY_ = y;
}

void RecordingCanvas::rectangle(double x1, double y1, double x2, double y2)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Rectangle;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    add(std::move(op));
}

void RecordingCanvas::picture(double x1, double y1, double x2, double y2, const QImage& image)
{
    DrawOp op;
    op.kind = DrawOp::Kind::Picture;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.image = image;
    add(std::move(op));
}

ReportDocument RecordingCanvas::take()
{
    ReportDocument out = std::move(document_);
    // The job was moved out with the pages, so it is copied back from the result.
    document_ = ReportDocument{out.job, {}};
    document_.pages.emplace_back();
    return out;
}

ReportDocument GenerateDocument(const ReportJob& job, const TextMeasurer& measurer, const ReportGenerator& generate)
{
    RecordingCanvas canvas(job, measurer);
    generate(canvas);
    return canvas.take();
}

} // namespace prints
