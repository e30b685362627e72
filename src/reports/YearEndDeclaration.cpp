/*
 * Works out the figures of a year-end declaration from the registers, draws the letter and writes
 * it as a PDF. ComputeYearEndFigures goes through three registers up to the given balance date:
 * stocks run on from the first declaration year, while the year's own production and consumption
 * come from the last year's files alone. The letter is built from texts, not from these figures,
 * so values changed by hand are printed as they stand. WriteYearEndDeclaration checks the date and
 * prepares the folder before it draws.
 */
#include "reports/YearEndDeclaration.h"

#include "prints/ReportFrame.h"
#include "reports/SearchCommon.h"
#include "store/Dates.h"
#include "store/IoError.h"
#include "store/Numbers.h"
#include "store/Registers.h"

namespace reports {

namespace {

using store::MovementRecord;

// Applied to a row's quantity before it is summed, so that rounded figures are added up and not
// one raw total rounded at the end. RoundDecimals works in place, here on the by-value copy.
double Rounded5(double value)
{
    store::RoundDecimals(value, 5);
    return value;
}

} // namespace

std::optional<BalanceDate> ReadBalanceDate(const QString& text)
{
    const std::optional<double> day = store::ParseItalianDate(text);
    if (!day)
        return std::nullopt;
    const std::optional<store::CivilDate> civil = store::DecodeDate(*day);
    if (!civil || civil->year < 1 || civil->year > kLastDeclarationYear)
        return std::nullopt;
    // The third value is raised to the first declaration year when the date lies before it, while
    // the second keeps the date's own year.
    return BalanceDate{*day, civil->year, std::max(civil->year, kFirstDeclarationYear)};
}

YearEndFigures ComputeYearEndFigures(const std::filesystem::path& registersFolder, const BalanceDate& date)
{
    YearEndFigures f;
    // Rows dated after the balance date are left out in all three registers, so a date in mid-year
    // gives the stocks of that day.
    const auto counts = [&date](const MovementRecord& r) { return NotAfter(r.DATMOV, date.day, 0.1); };
    const int first = kFirstDeclarationYear;
    const int last = date.balanceYear;

    // Loads add to the stock and unloads lower it, over all the years: 500 loaded and 120 unloaded
    // leave 380. KILOGR takes just the last year's unloads whose notes contain COTT, because it is
    // set against that year's wort.
    ScanRegisterYears(registersFolder, QStringLiteral("MPR"), first, last, MissingYear::Skip,
                      [&](const MovementRecord& r, int year) {
                          if (!counts(r))
                              return;
                          const double quantity = Rounded5(r.LITRII);
                          if (r.TIPMOV == "C") {
                              f.LITRII += quantity;
                          } else if (r.TIPMOV == "S") {
                              f.LITRII -= quantity;
                              // The automatic unloads of a brew name it in their notes.
                              if (year == last && r.ANNOTA.view().find("COTT") != std::string_view::npos)
                                  f.KILOGR += quantity;
                          }
                      });

    ScanRegisterYears(registersFolder, QStringLiteral("CTT"), first, last, MissingYear::Skip,
                      [&](const MovementRecord& r, int year) {
                          if (r.TIPMOV != "C" || !counts(r))
                              return;
                          const double litres = Rounded5(r.LITRII);
                          // Here the wort goes in; the packaged register below takes out what was
                          // packaged or wasted. 1000 brewed, 700 packaged and 20 wasted leave 280
                          // in the tanks.
                          f.ELITRI += litres;
                          if (year == last)
                              f.MECUBI += Rounded5(litres * r.GRAREA / 100);
                      });

    // Only the balance year's file decides whether sales were seen: the flag starts false for
    // every year, also for a year whose file is missing.
    bool sales = false;
    for (int year = first; year <= last; ++year) {
        sales = false;
        ScanRegisterYears(registersFolder, QStringLiteral("CND"), year, year, MissingYear::Skip,
                          [&](const MovementRecord& r, int) {
                              if (!counts(r))
                                  return;
                              const double litres = Rounded5(r.RESPRE);
                              const std::string_view kind = r.TIPMOV.view();
                              // Packaging takes beer out of the wort stock in whatever year it
                              // happened, but enters the annual production only in the last year.
                              if (kind == "C") {
                                  f.ELITRI -= litres;
                                  if (year == last)
                                      f.RESPRE += litres;
                              } else if (store::IsWortWaste(r)) {
                                  // A transfer's waste is of beer already packaged, not wort.
                                  f.ELITRI -= r.ELITRI;
                              }
                              // The packaged stock as the packaged register carries it: a racking
                              // counts by its unload and its load, that is by the beer it lost.
                              f.GRAREA += store::PackagedStockSign(r) * litres;
                              // Kind "E" sets the flag as well as "S", though the monthly summary
                              // counts "S" alone as sold.
                              if (kind == "E" || kind == "S")
                                  sales = true;
                          });
    }
    f.salesSeen = sales;
    return f;
}

QString FigureText(double value)
{
    return store::FormatItalianNumber(0, 0, value);
}

bool DrawYearEndDeclaration(prints::ReportCanvas& canvas, const store::UserRecord& company, const QImage& signature,
                            const DeclarationTexts& t)
{
    // Tested before anything is drawn, so false means an untouched canvas.
    if (canvas.pageHeight() < kDeclarationMinimumPageHeight)
        return false;
    const QString year = t.year();
    customs::LetterFrame frame;
    frame.company = company;
    frame.subject = QStringLiteral("OGGETTO: microbirrifici, bilancio annuale ") + year
        + QStringLiteral(" di MATERIA ed ENERGETICO previsto dal DM 4 giugno 2019");
    frame.opening = QStringLiteral("In ottemperanza a quanto previsto dal DM 4 giugno 2019 si dichiara e comunica:");
    frame.note = t.notes;
    frame.noteBold = false;
    frame.signature = signature;
    customs::DrawLetter(canvas, frame, [&](prints::ReportCanvas& c, const customs::LetterGeometry& g) {
        double line = 22;
        const auto print = [&](double step, const QString& text) {
            line += step;
            c.textLeft(g.at(2), g.line(line), text);
        };
        c.setBold(false);
        print(3, QStringLiteral("1) come disposto dall'articolo 8 comma 2 si dichiara che la produzione annua, ovvero il totale dei litri presi in carico"));
        print(1, QStringLiteral("   come birra finita condizionata nel ") + year + QStringLiteral(", è pari a: ") + t.RESPRE.trimmed()
                     + QStringLiteral(" litri;"));
        print(3, QStringLiteral("2) le giacenze/inventario di magazzino (art.7 comma 3):"));
        print(1, QStringLiteral("   - litri di birra condizionata in giacenza in deposito al ") + t.dateText + QStringLiteral(": ")
                     + t.GRAREA + QStringLiteral(" litri;"));
        print(1, QStringLiteral("   - litri di mosto/birra in maturazione nei serbatoi del deposito al ") + t.dateText
                     + QStringLiteral(": ") + t.ELITRI + QStringLiteral(" litri;"));
        print(1, QStringLiteral("   - chilogrammi di materie prime amidacee giacenti in deposito al ") + t.dateText
                     + QStringLiteral(": ") + t.LITRII + QStringLiteral(" kg;"));
        print(3, QStringLiteral("3) il bilancio ") + year + QStringLiteral(" di materia (art.7 comma 3):"));
        print(1, QStringLiteral("   ettogradi di mosto prodotti ") + t.MECUBI + QStringLiteral(" impiegando ") + t.KILOGR
                     + QStringLiteral(" kg di materie prime amidacee"));
        // The yields from the figures as they stand in the fields, typed-over ones included.
        const double degrees = store::ParseDecimalLoose(t.MECUBI, 5);
        const double kilograms = store::ParseDecimalLoose(t.KILOGR, 5);
        // Both figures are divisors, so both have to be above zero; a field read as 0 prints no
        // yields. 1000 degrees from 4000 kg give 0.25 HLG/KG and 4 KG/HLG.
        if (degrees > 0.0001 && kilograms > 0.00001) {
            print(1, QStringLiteral("   resa HLG/KG =") + store::FormatItalianNumber(0, 2, degrees / kilograms)
                         + QStringLiteral("    resa KG/HLG =") + store::FormatItalianNumber(0, 2, kilograms / degrees)
                         + QStringLiteral(";"));
            print(3, QStringLiteral("4) il bilancio ") + year + QStringLiteral(" di energia (art.7 comma 3):"));
        }
        // The frame prints the notes from three lines below what this returns: here they follow
        // the last line at once, and the signature six lines below the last printed line.
        return g.line(line) - 2 * g.LH;
    });
    return true;
}

QString DeclarationName(double day)
{
    // From the date itself rather than from characters of its text, so that nothing typed can
    // put a separator into the file's name.
    const std::optional<store::CivilDate> d = store::DecodeDate(day);
    if (!d)
        return {};
    // Zero padding fixes the length at ten characters, as in 2021_03_07, which is what
    // WriteYearEndDeclaration tests, and makes the names sort by date.
    return QStringLiteral("%1_%2_%3").arg(d->year, 4, 10, QLatin1Char('0')).arg(d->month, 2, 10, QLatin1Char('0')).arg(d->day, 2, 10, QLatin1Char('0'));
}

bool WriteYearEndDeclaration(const std::filesystem::path& programFolder, const std::filesystem::path& dataFolder,
                             const DeclarationTexts& texts, const prints::TextMeasurer* measurer)
{
    const std::optional<BalanceDate> date = ReadBalanceDate(texts.dateText);
    // An unreadable date leaves the name empty, and the length test then throws before any folder
    // is made.
    const QString name = date ? DeclarationName(date->day) : QString();
    if (name.size() != 10)
        throw store::IoError(QStringLiteral("Data del bilancio non valida: ") + texts.dateText);
    const std::filesystem::path folder = programFolder / "BILANCI";
    std::error_code error;
    // The error_code form reports a failure without throwing std::filesystem's own exception, so
    // the caller gets a store::IoError naming the folder. A folder that already exists is no
    // error.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw store::IoError(QStringLiteral("Impossibile creare la cartella %1: %2")
                                 .arg(store::PathText(folder), QString::fromStdString(error.message())));
    const store::UserRecord company = customs::ReadLetterCompany(dataFolder);
    const QImage signature = customs::ReadSignature(dataFolder);
    // Set from inside the callback, since GenerateLetter returns the document and not this result.
    // It stays false on a page too low for the letter: no PDF is written, and the caller gets
    // false.
    bool drawn = false;
    const prints::ReportDocument letter = prints::GenerateLetter(
        [&](prints::ReportCanvas& canvas) { drawn = DrawYearEndDeclaration(canvas, company, signature, texts); },
        measurer);
    // An earlier declaration of the same date is replaced only by a complete letter, as a whole.
    if (drawn)
        prints::WriteReportPdf(letter, folder / store::PathFromText(name + QStringLiteral(".PDF")));
    return drawn;
}

} // namespace reports
