#pragma once

// The brewery's yearly declaration of material and energy balance: six figures summed from every
// register file since 2019 up to a date, and the one-page letter that carries them to the customs
// office by certified mail.

#include "customs/LetterRenderer.h"
#include "prints/ReportDocument.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace reports {

// The declarations count movements from this year on; an earlier balance year reads its files.
inline constexpr int kFirstDeclarationYear = 2019;
// A balance date past this year is not taken: its year would name register files no one keeps.
inline constexpr int kLastDeclarationYear = 2100;

// A balance date as typed: the day and the year whose files close the computation.
struct BalanceDate {
    double day = 0;
    int year = 0;        // the date's year
    int balanceYear = 0; // the year, raised to the first declaration year
};

// The date typed in "DD/MM/YYYY"; nothing when it is not a date or its year is past the last one.
std::optional<BalanceDate> ReadBalanceDate(const QString& text);

// The six figures of the declaration at a date.
struct YearEndFigures {
    double RESPRE = 0; // litres packaged in the balance year
    double ELITRI = 0; // wort in stock at the date (litres)
    double LITRII = 0; // raw materials in stock at the date (kg)
    double GRAREA = 0; // packaged product in stock at the date (litres)
    double KILOGR = 0; // kg of raw materials unloaded for the brews of the balance year
    double MECUBI = 0; // hectolitre-degrees of wort brewed in the balance year
    bool salesSeen = false; // the balance year's packaged file holds a sale or e-AD transfer up to the date
};

// Sums REGISTRI/<y>.MPR, .CTT and .CND for y from 2019 to the balance year, each file read once;
// movements dated after the date (+ 0.1 day) count nowhere, missing files are skipped. The
// opening-stock files are not read: stocks are the sums of every movement since 2019. Throws
// store::IoError.
YearEndFigures ComputeYearEndFigures(const std::filesystem::path& registersFolder, const BalanceDate& date);

// A figure as its field shows it: Italian format, as many decimals as it has up to 5.
QString FigureText(double value);

// The texts the letter prints, as the screen's fields hold them.
struct DeclarationTexts {
    QString dateText; // DD/MM/YYYY
    QString RESPRE;
    QString ELITRI;
    QString LITRII;
    QString GRAREA;
    QString KILOGR;
    QString MECUBI;
    QString notes;

    // Characters 7-10 of the date.
    QString year() const { return dateText.mid(6, 4); }
};

// The declaration's page must be at least this tall (inches).
inline constexpr double kDeclarationMinimumPageHeight = 10;

// Draws the letter; false, and nothing drawn, when the page is not tall enough for it.
bool DrawYearEndDeclaration(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                            const DeclarationTexts& texts);

// The PDF's name without extension: "yyyy_mm_dd" of the balance date.
QString DeclarationName(double day);

// Writes the letter to <program folder>/BILANCI/<name>.PDF (the folder created when missing),
// with the company's data and the signature of the data folder. The file is replaced only by a
// complete letter: when the page check fails nothing is written and false is returned. Throws
// store::IoError.
bool WriteYearEndDeclaration(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder,
                             const DeclarationTexts& texts, const prints::TextMeasurer* measurer = nullptr);

} // namespace reports
