/*
 * Lays out a letter on a report canvas: company block, subject, opening, a body drawn by the
 * caller, a wrapped note and the signature picture. DrawLetter runs the sequence and passes a
 * vertical position down the page, so each part starts below the one before. Distances are in
 * inches, and sizes given in screen pixels are converted at 96 to the inch. ReadLetterCompany and
 * ReadSignature read the company data and the picture from the data folder.
 */
#include "customs/LetterRenderer.h"

#include "store/IoError.h"
#include "store/RecordFile.h"

#include <QImageReader>

#include <algorithm>

namespace customs {

namespace {

// Screens measure in pixels of a 96-dot inch; the letters in inches and points.
constexpr double kScreenDotsPerInch = 96;
constexpr double kPointsPerInch = 72;
// An edit box's frame and inner margins take this much of its width from the text.
constexpr int kBoxFramePixels = 8;

// The brewery's block, the subject and the opening sentence.
void DrawHeading(prints::ReportCanvas& canvas, const LetterGeometry& g, const LetterFrame& frame)
{
    const store::UserRecord& c = frame.company;
    const QString block[] = {
        c.DENOM1.toQString(),
        c.INDIR1.toQString() + QStringLiteral(", ") + c.AddressExtra.toQString(),
        c.CITTA1.toQString(),
        QStringLiteral("Partita IVA ") + c.PARIVA.toQString(),
        QStringLiteral("Codice d'accisa ") + c.CACCI1.toQString(),
    };
    // The five block lines take rows 6 to 10, and the loop's count must match the array. Bold
    // covers the block and the subject and is off again before the opening and on return.
    canvas.setBold(true);
    for (int i = 0; i < 5; ++i)
        canvas.textCentre(g.C, g.line(6 + i), block[i]);
    canvas.textLeft(g.at(4), g.line(17), frame.subject);
    canvas.setBold(false);
    if (!frame.opening.isEmpty())
        canvas.textLeft(g.at(6), g.line(22), frame.opening);
}

} // namespace

LetterGeometry SetUpLetter(prints::ReportCanvas& canvas)
{
    // The font comes first, because the line height and the width of "O" are measured in it. M
    // lies 40 such widths left of the centre, half of an 80-column line.
    canvas.setFont(prints::kTimes, kLetterFontSize);
    LetterGeometry g;
    g.PW = canvas.pageWidth();
    g.C = g.PW / 2;
    g.LH = canvas.lineHeight();
    g.w = canvas.textWidth(QStringLiteral("O"));
    g.M = g.C - 40 * g.w;
    return g;
}

WrapBox NoteBox()
{
    return {prints::kTimes, 13, 668};
}

WrapBox BeerTypeBox()
{
    return {prints::kCourier, 13, 395};
}

QStringList WrapLines(prints::ReportCanvas& canvas, const WrapBox& box, const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    // The box's font is needed only for measuring; the caller's font and styles are put back at
    // the end, so DrawLetter's bold setting still holds when it draws the note.
    const prints::FontSpec before = canvas.font();
    // Pixels become points: 13 pixels give 13 x 72 / 96 = 9.75 points. The note box's 668 pixels,
    // less 8 for the frame, leave 6.875 inches for the text.
    canvas.setFont(box.family, box.pixelSize * kPointsPerInch / kScreenDotsPerInch);
    const double width = (box.widthPixels - kBoxFramePixels) / kScreenDotsPerInch;
    const auto fits = [&](const QString& s) { return canvas.textWidth(s) <= width; };

    QString normalised = text;
    // CRLF is replaced before the lone CR, otherwise each CRLF would count as two line breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normalised.split(u'\n')) {
        QString current;
        // Runs of spaces shrink to one, and leading spaces are lost.
        for (QString word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString joined = current.isEmpty() ? word : current + u' ' + word;
            if (fits(joined)) {
                current = joined;
                continue;
            }
            if (!current.isEmpty())
                lines << current;
            // A word wider than the box fills whole lines, broken where it overflows.
            while (!fits(word)) {
                // At least one character is taken each time, so the loop ends even when a single
                // character is wider than the box.
                qsizetype take = 1;
                while (take < word.size() && fits(word.left(take + 1)))
                    ++take;
                lines << word.left(take);
                word = word.mid(take);
            }
            // What is left of a broken word opens the next line, and following words may still
            // join it.
            current = word;
        }
        // An empty paragraph adds an empty line, so blank lines in the text are kept: "a", blank,
        // "b" gives three lines.
        lines << current;
    }
    canvas.setFont(before.family, before.size);
    canvas.setBold(before.bold);
    canvas.setItalic(before.italic);
    canvas.setUnderline(before.underline);
    canvas.setStrikeOut(before.strikeOut);
    return lines;
}

SignatureBox SignatureBoxFor(const LetterGeometry& g, double top, QSize pixels)
{
    // The picture keeps its proportions and is only ever made smaller. With w at 0.1 inch, 480 x
    // 96 pixels measure 5 x 1 inches, over the 2 inch limit, and become 2 x 0.4. The height limit
    // comes second and can only narrow the width further.
    double width = pixels.width() / kScreenDotsPerInch;
    double height = pixels.height() / kScreenDotsPerInch;
    if (width > 20 * g.w) {
        height = height * (20 * g.w) / width;
        width = 20 * g.w;
    }
    if (height > 6 * g.LH) {
        width = width * (6 * g.LH) / height;
        height = 6 * g.LH;
    }
    const double left = g.at(40);
    return {left, top, left + width, top + height};
}

bool LetterPageFits(const prints::ReportCanvas& canvas)
{
    return canvas.pageHeight() >= kLetterMinimumPageHeight;
}

void DrawLetter(prints::ReportCanvas& canvas, const LetterFrame& frame, const LetterBody& body)
{
    const LetterGeometry g = SetUpLetter(canvas);
    DrawHeading(canvas, g, frame);

    // The body returns the position it reached. As the note loop moves down before it draws, the
    // first note line lies three line heights below that.
    double y = body(canvas, g) + 2 * g.LH;

    // The body may have changed the font, so the letter's own is set again, and bold is chosen
    // before WrapLines, which restores the style it finds.
    canvas.setFont(prints::kTimes, kLetterFontSize);
    canvas.setBold(frame.noteBold);
    for (const QString& line : WrapLines(canvas, NoteBox(), frame.note)) {
        y += g.LH;
        canvas.textLeft(g.at(4), y, line);
    }
    canvas.setBold(false);

    if (!frame.signature.isNull()) {
        // Placed from the last note line, so a longer note pushes the signature down.
        const SignatureBox box = SignatureBoxFor(g, y + 6 * g.LH, frame.signature.size());
        canvas.picture(box.left, box.top, box.right, box.bottom, frame.signature);
    }
}

store::UserRecord ReadLetterCompany(const std::filesystem::path& dataFolder)
{
    store::UserRecord company;
    // These initial values are what the letter uses when the file yields no record.
    store::InitUserRecord(company);
    // Read as stored: the letterhead needs no password, so the protected one is left as it is.
    if (const std::optional<store::UserRecord> stored = store::UserRecordFile(dataFolder / "UTENTE.001").read(0))
        company = *stored;
    // Emptied whatever was stored, so callers never receive this field's content.
    company.CITTA2 = "";
    store::TrimUserRecord(company);
    return company;
}

QImage ReadSignature(const std::filesystem::path& dataFolder)
{
    const std::filesystem::path file = dataFolder / "FIRMA.BMP";
    // With an error code the test does not throw; a missing or unreachable file gives a null
    // image, and DrawLetter then leaves the signature out.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {};
    QImageReader reader(store::PathText(file));
    // The format is taken from the file's content and not from its extension, so another supported
    // image format under this name is read too. A failed read also gives a null image.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace customs
