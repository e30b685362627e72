/*
 * Checks the frame that reports run in: choosing the printer, preparing the job, generating the
 * document, handing it to the preview and proposing a PDF file. A report passes through these
 * steps in that order within a single click, and the click holds the busy flag until the preview
 * is over. Most of the run tests use a recording preview and look at the document it was given.
 * The last tests build real preview and print dialogs, which need the event loop and, for the PDF
 * folder, a temporary home folder.
 */
#include "prints/FakeMeasurer.h"
#include "support/RecordingPreview.h"
#include "prints/ReportFrame.h"
#include "store/IoError.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace prints;
using testing_support::FakeMeasurer;
using testing_support::RecordingPreview;
using testing_support::TestContext;

// ---- Printer choice --------------------------------------------------------------------------

struct PrinterCase {
    const char* what;
    // Being optional keeps apart two cases that both end with the default printer: a file with no
    // bytes and no file.
    std::optional<std::string> file; // STAMPANTE.TXT's bytes; nothing: no file
    QString chosen;
};

void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.what; }

class PrinterChoiceTest : public testing::TestWithParam<PrinterCase> {};

TEST_P(PrinterChoiceTest, TheSettingNamesThePrinterOrTheDefaultStays)
{
    const PrinterCase c = GetParam();
    TestContext t;
    // The order is part of the test: "Ufficio PDF" stands before "PDF", so a search by parts alone
    // would pick the wrong one. The default printer is third, so falling back to it cannot be
    // mistaken for taking the first in the list.
    t.printers.installed = {QStringLiteral("Ufficio PDF"), QStringLiteral("HP LaserJet Pro M404 (Magazzino)"),
                            QStringLiteral("Brother HL-L2350DW"), QStringLiteral("PDF"),
                            QStringLiteral("Stampante Città")};
    t.printers.standard = QStringLiteral("Brother HL-L2350DW");
    // The file is written as raw bytes, because line ends and the code page are part of what is
    // tested.
    if (c.file)
        testing_support::writeBytes(t.data("STAMPANTE.TXT"), *c.file);

    EXPECT_EQ(ReportPrinterName(t.ctx), c.chosen) << c.what;
    EXPECT_TRUE(t.prompt.shown().empty()) << "never a message";
}

// An exact name is tried first, then a part of a name regardless of letter case, in the order of
// the list. So "PDF" finds the printer of that name, while "pdf" has no exact match and stops at
// "Ufficio PDF". A blank first line has to be ruled out before the search, since an empty text is
// contained in every name. The byte e0 is "à" in code page 1252 and would not be valid UTF-8 here.
INSTANTIATE_TEST_SUITE_P(
    Settings, PrinterChoiceTest,
    testing::Values(
        PrinterCase{"the exact name", std::string("HP LaserJet Pro M404 (Magazzino)\r\n"),
                    QStringLiteral("HP LaserJet Pro M404 (Magazzino)")},
        PrinterCase{"the exact name wins over an earlier printer that contains it", std::string("PDF\r\n"),
                    QStringLiteral("PDF")},
        PrinterCase{"the maker's short name", std::string("HP"), QStringLiteral("HP LaserJet Pro M404 (Magazzino)")},
        PrinterCase{"the full name in other letter case",
                    std::string("hp laserjet pro m404 (MAGAZZINO)\r\n"),
                    QStringLiteral("HP LaserJet Pro M404 (Magazzino)")},
        PrinterCase{"a part found in two printers: the first in the system's order", std::string("pdf"),
                    QStringLiteral("Ufficio PDF")},
        PrinterCase{"only the first line counts", std::string("PDF\r\nHP\r\n"), QStringLiteral("PDF")},
        PrinterCase{"a name in code page 1252", std::string("citt\xe0"), QStringLiteral("Stampante Città")},
        PrinterCase{"no printer contains it", std::string("Canon"), QStringLiteral("Brother HL-L2350DW")},
        PrinterCase{"a blank first line", std::string("\r\nHP\r\n"), QStringLiteral("Brother HL-L2350DW")},
        PrinterCase{"a first line of blanks", std::string("   \r\n"), QStringLiteral("Brother HL-L2350DW")},
        PrinterCase{"an empty file", std::string(), QStringLiteral("Brother HL-L2350DW")},
        PrinterCase{"no file", std::nullopt, QStringLiteral("Brother HL-L2350DW")}));

TEST(PrinterChoice, ADescriptionMatchesLikeTheName)
{
    // The search text appears in the second entry's description and in neither name, and what
    // comes back is the name, which identifies the printer.
    const std::vector<InstalledPrinter> installed{{QStringLiteral("ufficio"), QStringLiteral("Brother HL-L2350DW")},
                                                  {QStringLiteral("magazzino"), QStringLiteral("HP LaserJet")}};
    EXPECT_EQ(MatchPrinter(QStringLiteral("laserjet"), installed), QStringLiteral("magazzino"));
    // No match gives an empty name; turning that into the default printer is left to
    // ReportPrinterName.
    EXPECT_EQ(MatchPrinter(QStringLiteral("Canon"), installed), QString());
}

// ---- Before printing -------------------------------------------------------------------------

TEST(PrepareJob, ReportsAndLettersGetTheirOrientationPaperAndTitle)
{
    TestContext t;
    t.printers.installed = {QStringLiteral("Ufficio")};
    t.printers.standard = QStringLiteral("Ufficio");

    const ReportJob report = PrepareJob(t.ctx, ReportSetup{Orientation::Landscape});
    EXPECT_EQ(report.title, QStringLiteral("ReportPrinter Report"));
    EXPECT_EQ(report.printerName, QStringLiteral("Ufficio"));
    EXPECT_EQ(report.format.orientation, Orientation::Landscape);
    // A printer the system cannot describe prints on A4.
    EXPECT_NEAR(report.format.width(), 297 / 25.4, 1e-12);
    // Page sizes are in inches, so A4's millimetres are divided by 25.4, and in landscape the long
    // side of 297 mm is the width.
    EXPECT_NEAR(report.format.height(), 210 / 25.4, 1e-12);

    // A letter brings its own title, paper and portrait orientation, whereas the report above was
    // given just an orientation and took the standard title.
    const ReportJob letter = PrepareJob(t.ctx, LetterSetup());
    EXPECT_EQ(letter.title, QStringLiteral("fattura"));
    EXPECT_EQ(letter.format.paper.id(), QPageSize::A4);
    EXPECT_EQ(letter.format.orientation, Orientation::Portrait);
    EXPECT_LT(letter.format.width(), letter.format.height());
}

// ---- Running a report ------------------------------------------------------------------------

namespace {

// A report screen with a busy flag, as the screens use the frame.
struct ReportScreen {
    store::Context& ctx;
    // Belongs to the screen and not to a click, because it has to outlive one click to turn away
    // another that starts meanwhile.
    BusyFlag busy;
    int generated = 0;
    // May be empty, in which case the report generates a document without drawing anything.
    std::function<void(ReportCanvas&)> body;

    void BCONFClick()
    {
        // Taken before anything else and held to the end of the function. If the flag is already
        // set, the guard tests false and the click returns without clearing the flag of the click
        // that owns it. On leaving, by return or by exception, the destructor frees it.
        BusyGuard guard(busy);
        if (!guard)
            return;
        // Can be a local although RunReport gets its address, since the document is generated
        // within that call.
        FakeMeasurer measurer;
        RunReport(
            ctx, ReportSetup{Orientation::Landscape},
            [&](ReportCanvas& canvas) {
                // Counted before the body runs, so the count includes a generation that ends in an
                // exception or that clicks again from inside.
                ++generated;
                if (body)
                    body(canvas);
            },
            &measurer);
    }
};

} // namespace

TEST(RunReport, GeneratesOnceThenAsksForThePreviewWithTheDocument)
{
    TestContext t;
    t.printers.installed = {QStringLiteral("Ufficio"), QStringLiteral("Magazzino")};
    t.printers.standard = QStringLiteral("Ufficio");
    // Part of a name in lower case, so the job must name "Magazzino" and not the default printer:
    // the choice is made in the run itself.
    testing_support::writeBytes(t.data("STAMPANTE.TXT"), "magazz\r\n");
    RecordingPreview preview;
    t.ctx.attach(preview);
    ReportScreen screen{t.ctx, {}, 0, [](ReportCanvas& canvas) {
                            canvas.textLeft(1, 1, QStringLiteral("prima"));
                            canvas.newPage();
                            canvas.textLeft(1, 1, QStringLiteral("seconda"));
                        }};
    // While the preview is open the flag is free again only after the click ends.
    bool busyDuringPreview = false;
    // Looks at the flag while the preview is being shown. If the flag were freed once generation
    // ended, this would record false, and a click behind the open preview could start another
    // report.
    preview.onShow = [&](const ReportDocument&) { busyDuringPreview = screen.busy.busy(); };

    screen.BCONFClick();

    EXPECT_EQ(screen.generated, 1);
    ASSERT_EQ(preview.shown.size(), 1u);
    const ReportDocument& doc = preview.shown[0];
    EXPECT_EQ(doc.job.printerName, QStringLiteral("Magazzino"));
    EXPECT_EQ(doc.job.title, QStringLiteral("ReportPrinter Report"));
    EXPECT_EQ(doc.job.format.orientation, Orientation::Landscape);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(doc.pages[0].textList(), QStringList{QStringLiteral("prima")});
    EXPECT_EQ(doc.pages[1].textList(), QStringList{QStringLiteral("seconda")});
    EXPECT_TRUE(busyDuringPreview);
    EXPECT_FALSE(screen.busy.busy());
}

TEST(RunReport, ASecondClickWhileAReportRunsDoesNothing)
{
    TestContext t;
    RecordingPreview preview;
    t.ctx.attach(preview);
    ReportScreen screen{t.ctx, {}, 0, {}};
    // Set after construction because it refers to the screen itself. The nested click comes during
    // generation, earlier than the preview, and would recurse without end if the guard let it
    // through.
    screen.body = [&](ReportCanvas&) { screen.BCONFClick(); };

    screen.BCONFClick();

    EXPECT_EQ(screen.generated, 1);
    EXPECT_EQ(preview.shown.size(), 1u);
    screen.BCONFClick();
    EXPECT_EQ(screen.generated, 2) << "the flag is free once the report is over";
}

TEST(RunReport, AnIoErrorEndsTheReportWithItsMessageAndFreesTheScreen)
{
    TestContext t;
    RecordingPreview preview;
    t.ctx.attach(preview);
    ReportScreen screen{t.ctx, {}, 0, [](ReportCanvas&) {
                            // Thrown while the document is being generated, so there is nothing
                            // complete to show: the text becomes the user's message and the
                            // preview is not called.
                            throw store::IoError(QStringLiteral("Errore di lettura del file 2024.CTT"));
                        }};

    screen.BCONFClick();

    EXPECT_EQ(t.prompt.messages(), QStringList{QStringLiteral("Errore di lettura del file 2024.CTT")});
    EXPECT_TRUE(preview.shown.empty());
    EXPECT_FALSE(screen.busy.busy());
}

TEST(RunReport, AnyOtherFailurePassesThroughAndStillFreesTheScreen)
{
    TestContext t;
    RecordingPreview preview;
    t.ctx.attach(preview);
    ReportScreen screen{t.ctx, {}, 0, [](ReportCanvas&) { throw std::runtime_error("guasto"); }};

    // Just the I/O error is turned into a message. This one leaves RunReport and the click, and
    // the guard frees the flag as the stack unwinds.
    EXPECT_THROW(screen.BCONFClick(), std::runtime_error);
    EXPECT_TRUE(preview.shown.empty());
    EXPECT_FALSE(screen.busy.busy());
}

TEST(RunReport, AScriptedContextWithoutAPreviewNeverWaitsOnAWindow)
{
    TestContext t;
    ReportScreen screen{t.ctx, {}, 0, {}};
    screen.BCONFClick();
    EXPECT_EQ(screen.generated, 1);
    // Counts the windows of the whole application, so it also relies on earlier tests having left
    // none behind.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}

TEST(PreviewDialog, OpensMaximisedTitledAndZoomedToThePageWidthWithTheDocumentsPages)
{
    FakeMeasurer measurer;
    ReportJob job{kReportTitle, QString(), PageFormat{QPageSize(QPageSize::A4), Orientation::Landscape}};
    // The last newPage opens a page on which nothing is drawn, and it still counts: the preview
    // must show 3 pages.
    const ReportDocument doc = GenerateDocument(job, measurer, [](ReportCanvas& canvas) {
        canvas.textLeft(1, 1, QStringLiteral("uno"));
        canvas.newPage();
        canvas.textLeft(1, 1, QStringLiteral("due"));
        canvas.newPage();
    });
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the printer object work on a machine that has no printer.
    printer.setOutputFormat(QPrinter::PdfFormat);

    const std::unique_ptr<QPrintPreviewDialog> dialog = MakePreviewDialog(doc, printer, nullptr);
    dialog->show();
    // Showing, maximising and fitting the zoom are spread over several rounds of events, so one
    // pass might check the dialog before it has settled.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Report Preview"));
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
    auto* widget = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Open on the top of the first page.
    auto* view = widget->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(widget->currentPage(), 1);
    // The top of the scene must not lie above the visible part of the view, which a negative value
    // would mean.
    EXPECT_GE(view->mapFromScene(QPointF(0, 0)).y(), 0);
    EXPECT_EQ(widget->pageCount(), 3);
    EXPECT_EQ(printer.docName(), QStringLiteral("ReportPrinter Report"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // With the full page in use, the origin is the corner of the paper and not of the printable
    // area, matching positions measured from the paper's edge.
    EXPECT_TRUE(printer.fullPage());
    dialog->close();
}

TEST(PreviewDialog, TheReportsFileNameIsMadeFromItsNameInTheFolder)
{
    const std::filesystem::path folder("/lavoro/TEMP_QUERNALDO");
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {QStringLiteral("Registro della birra condizionata in accisa assolta per PERIODO"),
         QStringLiteral("Registro della birra condizionata in accisa assolta per PERIODO.pdf")},
        {QStringLiteral("Ricerca record E/R: dal 01/01 <tutti> \"prova\"? | *"),
         QStringLiteral("Ricerca record E-R- dal 01-01 -tutti- -prova-- - -.pdf")},
        {QStringLiteral("  ..\\..\\segreti\t\n"), QStringLiteral("-..-segreti.pdf")}, // never outside the folder
        {QStringLiteral("Bilancio."), QStringLiteral("Bilancio.pdf")},
        {QStringLiteral(" . . "), QStringLiteral("Report.pdf")},
        {QString(), QStringLiteral("Report.pdf")},
        {QString(150, u'x'), QString(100, u'x') + QStringLiteral(".pdf")},
    };
    // Characters that file names cannot hold on common systems become "-", one for one: "E/R:"
    // gives "E-R-". Blanks and dots at the ends are dropped, so the path with "..\" starts with
    // "-" and names no parent folder. If nothing is left the name is "Report", and 150 characters
    // are cut to 100 before ".pdf" is added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::filesystem::path file = ProposedPdfFile(folder, c.name);
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_EQ(store::PathText(file.filename()), c.file);
    }
    // Without a folder there is no proposal, instead of a bare file name that would land in the
    // current directory.
    EXPECT_TRUE(ProposedPdfFile({}, QStringLiteral("Registro")).empty());
}

namespace {

// The user's home folder set to `home` while it lives (the documents folder is found under it).
class HomeFolder {
public:
    // The old values are read in the initialisers, before the body changes the variables. Both are
    // process-wide, so the object should live no longer than the test that needs it.
    explicit HomeFolder(const std::filesystem::path& home)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")), hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(store::PathText(home)));
        // The documents folder can be set in a configuration file found through this variable.
        // Left in place, it would lead back to the settings of the user running the tests.
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~HomeFolder()
    {
        qputenv("HOME", home_);
        // An unset variable and an empty one both read as an empty array, so the flag decides
        // whether there is anything to put back.
        if (hadConfig_)
            qputenv("XDG_CONFIG_HOME", config_);
    }
    // A copy would restore the environment a second time, perhaps after another object had changed
    // it.
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

private:
    QByteArray home_;
    QByteArray config_;
    bool hadConfig_;
};

} // namespace

// The PDF is proposed where a clerk finds it: the documents folder, or the home folder when there is
// none; never the hidden work folder.
TEST(PreviewDialog, APdfIsProposedInTheUsersDocumentsFolder)
{
    TestContext t;
    const std::filesystem::path home = t.dir / "casa";
    std::filesystem::create_directories(home);
    HomeFolder clerk(home);
    // There is no Documents folder yet, so the home folder itself is the answer; once the folder
    // is created, the same call must find it, so the answer may not be cached.
    EXPECT_EQ(UserDocumentsFolder(), home);
    std::filesystem::create_directories(home / "Documents");
    EXPECT_EQ(UserDocumentsFolder(), home / "Documents");
    EXPECT_EQ(PrepareJob(t.ctx, {Orientation::Portrait}).pdfFolder, home / "Documents");
}

// Ctrl+P in the preview opens the print dialog, which proposes the PDF under the report screen's
// caption in the documents folder.
TEST(PreviewDialog, CtrlPOpensThePrintDialogWithThePdfUnderTheReportScreensCaption)
{
    TestContext t;
    const std::filesystem::path home = t.dir / "casa";
    std::filesystem::create_directories(home / "Documents");
    HomeFolder clerk(home);
    // Opens the real dialogs, unlike the recording preview of the earlier tests, so RunReport does
    // not return until they are closed.
    DialogPreview preview;
    t.ctx.attach(preview);
    QDialog screen;
    screen.setWindowTitle(QStringLiteral("Registro della birra condizionata in accisa assolta per PERIODO"));
    screen.show();
    screen.activateWindow();
    // The PDF is named after the active window's caption, so the screen is made active explicitly
    // instead of relying on the window system to do it.
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();

    // The user presses the preview's print button, reads the file the print dialog proposes and
    // leaves both windows.
    QStringList proposed;
    int printDialogs = 0;
    bool pressed = false;
    // The dialogs block in event loops of their own, so the user's actions have to come from a
    // timer that goes on ticking inside them.
    QTimer user;
    user.setInterval(30);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The window that is modal now decides the step. First the preview gets Ctrl+P, then the
        // print dialog is read and rejected, and at a later tick the preview, modal again, is
        // closed because a print dialog has been counted.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* print = qobject_cast<QPrintDialog*>(modal); print && print->isVisible()) {
            ++printDialogs;
            // Qt's own print dialog gives its file field this object name. If it is not found, a
            // marker text goes into the list, so the comparison fails with a clear message and no
            // null pointer is used.
            auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename"));
            proposed << (file ? file->text() : QStringLiteral("(nessun campo)"));
            print->reject();
        } else if (auto* previewWindow = qobject_cast<QPrintPreviewDialog*>(modal); previewWindow && previewWindow->isVisible()) {
            if (printDialogs == 0) {
                // Pressed once, after this tick: a timer does not tick again while its own tick runs.
                if (!pressed) {
                    pressed = true;
                    // The preview window is the context object, so the key press is dropped if the
                    // window goes away first.
                    QTimer::singleShot(0, previewWindow, [previewWindow] {
                        // A real key press goes to the widget with the focus, and the window
                        // stands in when there is none.
                        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : previewWindow;
                        QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, QStringLiteral("\x10"));
                        QApplication::sendEvent(target, &key);
                    });
                }
            } else {
                previewWindow->reject();
            }
        }
    });
    user.start();
    // A way out if the steps above get stuck: after ten seconds the modal window is closed, so the
    // test can fail instead of hanging. It is dropped if the screen is gone by then.
    QTimer::singleShot(10000, &screen, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    FakeMeasurer measurer;
    EXPECT_TRUE(RunReport(
        t.ctx, {Orientation::Landscape}, [](ReportCanvas& canvas) { canvas.textLeft(1, 1, QStringLiteral("riga")); },
        &measurer));
    // Stopped once both dialogs are closed, before the variables its handler refers to go out of
    // use.
    user.stop();

    // Exactly one dialog: the single key press must not open two.
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(proposed, QStringList{QDir::toNativeSeparators(store::PathText(
                            home / "Documents" / "Registro della birra condizionata in accisa assolta per PERIODO.pdf"))});
}
