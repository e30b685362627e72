#pragma once

#include <QImage>
#include <QString>

namespace prints {

// Every print of the program draws through this one interface.
//
// Units: lengths are inches measured from the top left corner of the paper (not of the printable
// area), x to the right and y downwards; font sizes are points. Text is placed by its baseline:
// the y given to a text operation is the line the letters stand on.
//
// The reports lay out their columns in letter widths and line heights measured here, so the
// layout follows the page and the fonts instead of fixed positions.

enum class Align { Left, Centre, Right };

// The font families the prints name. They are drawn with the Liberation fonts, which have the
// same letter widths (see ReportFont).
inline const QString kTimes = QStringLiteral("TIMES NEW ROMAN");
inline const QString kCourier = QStringLiteral("Courier New");
inline const QString kArial = QStringLiteral("Arial");

struct FontSpec {
    QString family = kTimes;
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The standard pen: black, solid, a hundredth of an inch (never thinner than one device pixel).
inline constexpr double kStandardPenWidth = 0.01;

class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;

    // The paper of the report in its orientation.
    virtual double pageWidth() const = 0;
    virtual double pageHeight() const = 0;
    // The page being drawn, from 1.
    virtual int pageNumber() const = 0;
    virtual void newPage() = 0;

    // Setting the font (family and size) clears bold, italic, underline and strike-out, so a
    // report sets those after the size.
    virtual void setFont(const QString& family, double size) = 0;
    virtual void setBold(bool on) = 0;
    virtual void setItalic(bool on) = 0;
    virtual void setUnderline(bool on) = 0;
    virtual void setStrikeOut(bool on) = 0;
    virtual const FontSpec& font() const = 0;

    // Measured in the current font.
    virtual double textWidth(const QString& text) const = 0;
    virtual double lineHeight() const = 0;

    virtual void setPen(double width = kStandardPenWidth) = 0;

    // Text starting at x (Left), with its centre at x (Centre) or ending at x (Right), on the
    // baseline y.
    virtual void text(Align align, double x, double y, const QString& text) = 0;
    // Text turned a quarter turn anticlockwise: it reads upwards, its baseline starting at (x, y).
    virtual void textTurned(double x, double y, const QString& text) = 0;

    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    // An unfilled box between two opposite corners.
    virtual void rectangle(double x1, double y1, double x2, double y2) = 0;
    // A picture stretched into the box between two opposite corners.
    virtual void picture(double x1, double y1, double x2, double y2, const QImage& image) = 0;

    void textLeft(double x, double y, const QString& s) { text(Align::Left, x, y, s); }
    void textCentre(double x, double y, const QString& s) { text(Align::Centre, x, y, s); }
    void textRight(double x, double y, const QString& s) { text(Align::Right, x, y, s); }
    void line(double x1, double y1, double x2, double y2)
    {
        moveTo(x1, y1);
        lineTo(x2, y2);
    }
};

} // namespace prints
