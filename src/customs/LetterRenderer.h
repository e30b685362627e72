#pragma once

// The letters that go to the customs office by certified mail (the advance communication of a
// brew, the statement of excise due, the year-end declaration) share one frame: the brewery's
// block centred at the top, the subject, an opening sentence, the letter's own lines, the note
// word-wrapped as the screen's note box wraps it and the scanned signature under it. Positions
// are in line heights from the top of the page and letter widths from the left margin, so the
// layout follows the font instead of fixed measures.

#include "prints/ReportCanvas.h"
#include "store/Records.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

namespace customs {

// The letters' font.
inline constexpr double kLetterFontSize = 10;

// A letter page shorter than this (inches) is not an A4 sheet.
inline constexpr double kLetterMinimumPageHeight = 9;

// The geometry of a letter page, in inches.
struct LetterGeometry {
    double PW = 0; // page width
    double C = 0;  // page centre
    double LH = 0; // line height of the letter's font
    double w = 0;  // width of "O" in the letter's font
    double M = 0;  // left margin, C - 40 w

    // Line n from the top of the page.
    double line(double n) const { return n * LH; }
    // n letter widths right of the margin.
    double at(double n) const { return M + n * w; }
};

// Sets the letter's font (not bold) and measures the page.
LetterGeometry SetUpLetter(prints::ReportCanvas& canvas);

// The text boxes of the screens that wrap what the letters print, measured in screen pixels.
struct WrapBox {
    QString family;
    int pixelSize = 13;  // font height in pixels
    int widthPixels = 0; // outside width of the box
};
// The note box (`Memo1`): 668 pixels in 13-pixel Times New Roman.
WrapBox NoteBox();
// The beer-type box of the advance communication: 395 pixels in 13-pixel Courier New.
WrapBox BeerTypeBox();

// The lines `text` breaks into in `box`, as an edit box wraps words: at blanks, a word longer than
// a line broken where it overflows, line breaks kept. An empty text has no lines. Measured on
// the canvas (its font is restored afterwards).
QStringList WrapLines(prints::ReportCanvas& canvas, const WrapBox& box, const QString& text);

// What every letter prints besides its own lines.
struct LetterFrame {
    store::UserRecord company; // trimmed
    QString subject;           // line 17, bold
    QString opening;           // line 22; none when empty
    QString note;              // under the letter's own lines, wrapped by the note box
    bool noteBold = true;
    QImage signature;          // none: no signature
};

// The body of one kind of letter: draws its own lines and returns the line position (inches from
// the top) of its last line; the note starts two lines below it.
using LetterBody = std::function<double(prints::ReportCanvas&, const LetterGeometry&)>;

// Whether the page is tall enough to be an A4 sheet, which the letters that check it need.
bool LetterPageFits(const prints::ReportCanvas& canvas);

// Draws a whole letter on the first page.
void DrawLetter(prints::ReportCanvas& canvas, const LetterFrame& frame, const LetterBody& body);

// The signature's box for a picture of `pixels` (96 to the inch) whose top is `top`: the picture
// keeps its proportions, narrowed to 20 w when wider and then lowered to 6 LH when taller, and
// starts 40 w right of the margin.
struct SignatureBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};
SignatureBox SignatureBoxFor(const LetterGeometry& g, double top, QSize pixels);

// DATI_GEN/UTENTE.001 trimmed for the letterhead; a cleared record when it is missing. Only the
// name and address fields are meant to be printed. Throws store::IoError.
store::UserRecord ReadLetterCompany(const std::filesystem::path& dataFolder);

// DATI_GEN/FIRMA.BMP; a null image when it is missing or cannot be read.
QImage ReadSignature(const std::filesystem::path& dataFolder);

// The message shown when the letter's page is not an A4 sheet.
inline const QString kNoA4Printer = QStringLiteral("Impostare come predefinita una stampante A4");

} // namespace customs
