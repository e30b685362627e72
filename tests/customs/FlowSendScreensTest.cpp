/*
 * Drives the screens that create, sign and send an excise flow, checking what reaches the customs
 * service, what is left on disk and which records get stamped as sent. An Office fixture lays out
 * registers, folders and signing settings around one or two CustomsFake services, which each test
 * creates first and loads with replies. The IntegratedFlowScreen tests mostly use one screen that
 * signs with a certificate file; the OutsideFlowScreens tests use a first screen that writes the
 * flow and a second that waits for the signed copy and sends it. Sending depends on timers, so
 * tests run the event loop until a condition holds, or past one wait round to show that nothing
 * happened.
 */
#include "customs/TFCREAFIRMAINVIACHILKAT.h"
#include "customs/TFCREAFIRMAINVIAREGISTRO.h"
#include "customs/TFTELEMATICO.h"

#include "CustomsFake.h"
#include "SigningCertificate.h"
#include "customs/ExciseRecords.h"
#include "customs/FlowFile.h"
#include "customs/FlowTransmission.h"
#include "customs/SigningAdapter.h"
#include "platform/DesktopLauncher.h"
#include "platform/QtPrompt.h"
#include "store/SettingsFiles.h"
#include "store/SigningModule.h"
#include "support/Fixtures.h"
#include "support/DiskFull.h"
#include "support/Keys.h"
#include "support/LocalHttpServer.h"
#include "support/QueuedInput.h"
#include "support/RealMessageBoxes.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace customs;
using store::MovementRecord;
using testing_support::CustomsFake;
using testing_support::day;
using testing_support::readBytes;
using testing_support::readRegister;
using testing_support::TestContext;
using testing_support::writeBytes;
using testing_support::writeRegister;
namespace fs = std::filesystem;

namespace {

using Reply = CustomsFake::Reply;
using namespace std::chrono_literals;

// The same password protects the certificate file made by Certificates and goes into the settings
// saved by Office, so the two must agree or each signing fails. It holds a space, which survives
// because openssl gets its arguments as a list.
constexpr const char* kPfxPassword = "Segreto 42";
// The reply to a put that the screens count as taken. Tests also look for it in the prompt, after
// "risposta del webservice: ".
const QString kAccepted = QStringLiteral("File ricevuto con successo");

QString pathText(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

void openssl(const QStringList& arguments)
{
    testing_support::RunOpenssl(arguments, QStringLiteral("flow screens test"));
}

// The brewery's signing certificate, made once per test program: a CA, a certificate issued by it
// with its key, and the certificate file (PKCS #12) the program signs with.
class Certificates {
public:
    // The function-local static is built on first use and shared by all later calls, so the keys
    // are generated once. Its temporary folder lives until the program ends, hence paths from
    // file() stay valid in every test.
    static Certificates& instance()
    {
        static Certificates certificates;
        return certificates;
    }
    fs::path file(const std::string& name) const { return root_ / name; }

private:
    // root_ has to be set before anything else, as file() builds its paths from it.
    // MakeSigningCertificate must then run before the export, which reads leaf.key and leaf.pem. A
    // failure throws out of instance(), and the next call tries again from the start.
    Certificates()
    {
        if (!dir_.isValid())
            throw std::runtime_error("no temporary folder");
        root_ = fs::path(dir_.path().toStdString());
        testing_support::MakeSigningCertificate(root_, QStringLiteral("0x0A1B2C3D"));
        openssl({"pkcs12", "-export", "-inkey", pathText(file("leaf.key")), "-in", pathText(file("leaf.pem")), "-passout",
                 QStringLiteral("pass:") + kPfxPassword, "-out", pathText(file("firma.pfx"))});
    }

    // Removes the folder and the keys in it when the singleton is destroyed. It is declared before
    // root_, which merely names the same folder.
    QTemporaryDir dir_;
    fs::path root_;
};

// The content of a P7M when `openssl cms -verify` accepts it against the test CA; throws otherwise.
std::string verifiedContent(const fs::path& p7m)
{
    // The extracted content is written beside the P7M and deleted once read, so checks that look
    // at the folder later don't find an extra file.
    const fs::path out = p7m.parent_path() / "verificato.out";
    openssl({"cms", "-verify", "-binary", "-inform", "DER", "-in", pathText(p7m), "-CAfile",
             pathText(Certificates::instance().file("ca.pem")), "-out", pathText(out)});
    const std::string content = readBytes(out);
    fs::remove(out);
    return content;
}

// An outcome file of the customs agency: one registration line, accepted ("0" in column 43) or not.
QByteArray outcome(char column43)
{
    // Column 43 follows from the widths: the 19 characters of the first text are padded to 27, the
    // 15 digits of the registration number fill columns 28 to 42, and the given character comes
    // next. Changing any of these widths moves the flag that decides between accepted and
    // rejected.
    const QByteArray line = QByteArray("ALCOMBIT00ABC00001A").leftJustified(27, ' ') + "202400000000077" + column43;
    return line + "\r\n SW12 SEGNALAZIONE DI PROVA\r\n";
}
// What the screen shows for outcome('0'): the number from the first line, the verdict from column
// 43, and the remark "W12" from the second line. With outcome('1') only the verdict changes; the
// remark line stays, as the rejected case below expects.
const QString kPositiveDetails = QString::fromUtf8(
    "N° REGISTRAZIONE DEL FILE: 202400000000077\nESITO POSITIVO\nACCETTATO CON SEGNALAZIONI: W12 SEGNALAZIONE DI PROVA");

// Builds a register record. The defaults of 0 for flow number and date mean that it has not been
// sent yet. KIWATT is 100 times the record number, so amounts on screen tell which record is
// shown: record 2 appears as 200,00.
MovementRecord excise(int number, const char* kind, const char* year, const char* period, int flowNumber = 0,
                      double flowDate = 0)
{
    MovementRecord m;
    // Initialising comes before the fields are filled and padding after, so that padding works on
    // the final values.
    store::InitMovement(m);
    m.Number = number;
    m.RecKind = kind;
    m.FlowOp = "I";
    m.LMOSTO = year;
    m.CODPAE = period;
    m.KIWATT = 100 * number;
    m.FlowNumber = flowNumber;
    m.FlowDate = flowDate;
    store::PadMovement(m);
    return m;
}

// The mark a sent record carries: the flow's number and date. {0, 0} stands for a record still to
// be sent. Equality compares the date exactly, without tolerance, so expected dates are made with
// day().
struct Stamp {
    int number;
    double date;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};
// Returns the stamps in register order, so with Office's data position 0 is record 1 and position
// 3 is record 4. The year names the register to read, which lets a test show that the right year's
// file was changed.
std::vector<Stamp> stamps(const store::Context& ctx, const char* year)
{
    std::vector<Stamp> out;
    for (const MovementRecord& record : readRegister(ctx, year, "DER"))
        out.push_back({record.FlowNumber, record.FlowDate});
    return out;
}

// Runs the event loop until `done` holds; false when it did not within `limit`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so a condition that already holds returns at once
    // without handling an event. The limit is looked at between rounds only: a handler that blocks
    // can make the wait longer than the limit.
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        // Screen timers and network replies are delivered here. The short sleep that follows keeps
        // the loop from using a whole processor while nothing is pending.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// Runs the event loop for a while (longer than one round of the signed-file wait).
void idle(std::chrono::milliseconds span)
{
    testing_support::TakeEventsFor(span);
}

// Shows a screen ready for use. Making it the active window matters because
// QApplication::focusWidget() is null without one, and many tests check where the focus went. The
// outcome pause is set to zero before the screen can send, so tests don't sit through it.
template <class Screen>
std::unique_ptr<Screen> open(store::Context& ctx)
{
    auto screen = std::make_unique<Screen>(ctx);
    screen->outcomePause = 0ms;
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen.get());
    QApplication::processEvents();
    return screen;
}
// This screen does not send, so the specialisation leaves outcomePause out and otherwise follows
// the same steps. It must stand before the first use of open for this type, or the general
// template would already have been instantiated.
template <>
std::unique_ptr<TFCREAFIRMAINVIAREGISTRO> open(store::Context& ctx)
{
    auto screen = std::make_unique<TFCREAFIRMAINVIAREGISTRO>(ctx);
    screen->show();
    screen->activateWindow();
    QApplication::setActiveWindow(screen.get());
    QApplication::processEvents();
    return screen;
}

// Collects the texts only; tick marks are not part of the result and have to be checked on the
// items.
QStringList listed(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

// The brewery on a day of January 2025: its records of the second half of December 2024 are still
// unsent in 2024's register (record 1 already went in an earlier flow), 2025's register has none.
// The fake answers as the production service; signing is by certificate file.
struct Office {
    // Points the context at the fakes. They must outlive the Office's screens, so tests declare
    // them first. Without a test fake the test host becomes a fixed local address, and only the
    // production service can answer.
    explicit Office(const CustomsFake& production, const CustomsFake* test = nullptr)
    {
        // The date also shapes the flow's file name: the user code ABCD, month and day 0110, then
        // ".C" and the number on two digits, so the first flow of the day is ABCD0110.C01.
        t.clock.set(QDateTime(QDate(2025, 1, 10), QTime(9, 30)));
        t.ctx.WorkingYear = QStringLiteral("2025");
        t.ctx.CompanyData.CODUTE = "ABCD";
        t.ctx.CompanyData.CACCI1 = "IT00ABC00001A";
        t.ctx.CompanyData.PARIVA = "01234567890";
        t.ctx.CompanyData.UFFDO1 = "IT123456";
        t.ctx.Installation.CustomsServiceProductionHost = production.host();
        t.ctx.Installation.CustomsServiceTestHost = test ? test->host() : QStringLiteral("127.0.0.1:9");
        // One file trusts the test CAs of both fakes.
        const fs::path cas = t.dir / "ca.pem";
        writeBytes(cas, readBytes(production.caFile().toStdString()) + (test ? readBytes(test->caFile().toStdString()) : ""));
        t.ctx.Installation.CaFile = pathText(cas);
        // Entry 3 is the page opened after a production send or for manual sending, entry 5 the
        // one opened after a test send; the E.D.I. button tests tell them apart by these two
        // texts.
        t.ctx.WebCfg.ST1250[3] = "https://edi.example/reale";
        t.ctx.WebCfg.ST1250[5] = "https://edi.example/prova";
        // Record 1 carries flow 4 of 02/12/2024 and so must never be offered or stamped again.
        // Records 2, 3 and 4 are unsent and become rows 0, 1 and 2 of the screens' list.
        writeRegister(t.ctx, "2024", "DER",
                      {excise(1, "E", "2024", "23", 4, day("02/12/2024")), excise(2, "E", "2024", "24"),
                       excise(3, "R", "2024", "22"), excise(4, "E", "2024", "25")});
        // An empty register for the current year makes the screens turn back to 2024, and shows up
        // any stamp written to the wrong year.
        writeRegister(t.ctx, "2025", "DER", {});
        // With the module in the program folder, certificate signing can use the integrated
        // screen. When the module is absent, FlowScreenName gives the outside-program screen
        // instead, even for method 2.
        fs::copy_file(SIGNING_MODULE_FILE, t.ctx.ProgramFolder / store::SigningModuleFileName().toStdString());
        toSign = t.dir / "DAFIRMARE";
        signedFolder = t.dir / "FIRMATI";
        // The archive is filed under the year of the flow, 2025, although the records come from
        // the 2024 register.
        fs::create_directories(t.dir / "XFIRMA" / "2025");
        fs::create_directories(toSign);
        fs::create_directories(signedFolder);
        // Certificate signing is the starting state. Tests of the outside program call sign(0,
        // ...) again before opening a screen, because the choice is read from the saved settings.
        sign(2, pathText(Certificates::instance().file("firma.pfx")), QString::fromLatin1(kPfxPassword));
    }

    // Saves a new set of signing settings. Method 0 is the outside program and method 2 the
    // certificate file; an empty program with method 0 means that nothing is launched and the send
    // screen opens straight away. Both folders are saved with a trailing slash, the form in which
    // LFLUSSO shows them.
    void sign(int method, const QString& certificateFile, const QString& password, const QString& program = {})
    {
        store::SigningSettings settings;
        settings.method = method;
        settings.program = program;
        settings.toSignFolder = pathText(toSign) + "/";
        settings.signedFolder = pathText(signedFolder) + "/";
        settings.certificateFile = certificateFile;
        settings.pin = password;
        store::SaveSigningSettings(t.ctx, settings);
    }

    fs::path archive(const std::string& name) const { return t.dir / "XFIRMA" / "2025" / name; }

    TestContext t;
    fs::path toSign;
    fs::path signedFolder;
};

// Has to be the same day as the clock set in Office, since flows confirmed without touching the
// date are stamped with it.
const double kToday = day("10/01/2025");

} // namespace

// ---- Integrated signing ------------------------------------------------------------------------

TEST(IntegratedFlowScreen, OpensInJanuaryOnLastYearsUnsentRecordsAllTicked)
{
    // The first list holds the replies to puts, the second the replies to requests for an outcome.
    // Both are empty in tests where the service must not be contacted.
    CustomsFake fake({{}, {}});
    Office o(fake);
    writeBytes(o.archive("ABCD0110.C01"), "flusso di stamattina");
    auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("Crea il flusso - Firma - Invia nell'Ambiente Telematico della Dogana"));
    EXPECT_EQ(screen->LANNO->text(), QStringLiteral("2024"));
    EXPECT_EQ(o.t.ctx.WorkingYear, QStringLiteral("2024"));
    EXPECT_EQ(screen->DATFLU->text(), QStringLiteral("10/01/2025"));
    // Numbers count within the day: record 1's flow 4 belongs to 02/12/2024 and does not push
    // today's number to 5.
    EXPECT_EQ(screen->NUMFLU->text(), QStringLiteral("2")) << "the morning's flow has number 1, signed or not";
    EXPECT_TRUE(screen->NUMFLU->isReadOnly());
    // Record 1 is missing because it was sent; the rest keep register order. A record of kind E
    // shows its amount as excise, while for kind R the same field appears as interest, here 300,00
    // for record 3.
    EXPECT_EQ(listed(screen->CELENCO),
              (QStringList{QStringLiteral("2024 24 <INS>  Riepilogo accisa | Importo 200,00"),
                           QStringLiteral("2024 22 <INS>  Ravvedimento | Importo sanzione 0,00| Importo interessi 300,00 | "),
                           QStringLiteral("2024 25 <INS>  Riepilogo accisa | Importo 400,00")}));
    for (int i = 0; i < screen->CELENCO->count(); ++i)
        EXPECT_EQ(screen->CELENCO->item(i)->checkState(), Qt::Checked);
    EXPECT_TRUE(screen->RICHED->isHidden());
    EXPECT_TRUE(screen->BSTAMPA->isHidden());
    EXPECT_TRUE(screen->BEDI->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), screen->DATFLU);
}

TEST(IntegratedFlowScreen, PositiveOutcomeStampsExactlyTheTickedRecordsInTheirOwnYear)
{
    CustomsFake fake({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(fake);
    auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
    screen->CELENCO->item(1)->setCheckState(Qt::Unchecked); // the record R stays for another flow
    screen->BCONF->click();

    // click() returns with the flow written and signed but not yet sent: the sending waits for a
    // timer in the event loop. That is why the files can be examined here while waiting() is still
    // true.
    EXPECT_FALSE(screen->BCONF->isEnabled());
    EXPECT_TRUE(screen->waiting());
    const fs::path flow = o.archive("ABCD0110.C01");
    EXPECT_EQ(o.t.ctx.FlowPath, flow);
    EXPECT_EQ(o.t.ctx.FlowWritten, QStringLiteral("C"));
    ASSERT_TRUE(fs::exists(flow));
    // Comparing the content taken out of the signed copy with the flow file shows two things at
    // once: the signature verifies against the test CA, and what was signed is the flow byte for
    // byte.
    EXPECT_EQ(verifiedContent(SignedCopyPath(flow)), readBytes(flow));

    ASSERT_TRUE(waitUntil([&] { return !screen->waiting(); }));
    EXPECT_EQ(screen->RICHED->toPlainText(), kPositiveDetails);
    EXPECT_EQ(QApplication::focusWidget(), screen->RICHED);
    const auto received = fake.received();
    // Stops the test here if the count differs, because the lines below index both requests.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].operation, QStringLiteral("put"));
    EXPECT_EQ(received[0].params.value("fileMsg_Nome"), QStringLiteral("ABCD0110.C01.p7m"));
    EXPECT_EQ(QByteArray::fromBase64(received[0].params.value("fileMsg_Content").toLatin1()).toStdString(),
              readBytes(SignedCopyPath(flow)));
    // The outcome is asked for under the sent name with C turned into J: ABCD0110.C01.p7m gives
    // ABCD0110.J01.p7m.
    EXPECT_EQ(received[1].params.value("fileName"), QStringLiteral("ABCD0110.J01.p7m"));
    EXPECT_EQ(o.t.prompt.messages(), QStringList{QStringLiteral("risposta del webservice: ") + kAccepted});

    // By position: record 1 keeps its December stamp, records 2 and 4 get flow 1 of today, and
    // record 3, unticked as row 1, stays {0, 0}.
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, day("02/12/2024")}, {1, kToday}, {0, 0}, {1, kToday}}));
    EXPECT_TRUE(readRegister(o.t.ctx, "2025", "DER").empty());
}

TEST(IntegratedFlowScreen, ANegativeOutcomeOrAFailedSendStampsNothing)
{
    struct Case {
        const char* name;
        Reply put;
        std::size_t requests; // the outcome is asked for only after a send the service took
        QString details;
    };
    // A flow may be stamped only when the put is accepted and the outcome is positive, so each
    // case breaks one of the two. "insuccesso" contains "successo", which a plain search for that
    // word would take for acceptance. After a refused or failed put there is one request, no
    // outcome is fetched and the details stay empty.
    const Case cases[] = {
        {"rejected", Reply::returns(kAccepted), 2,
         QString::fromUtf8("N° REGISTRAZIONE DEL FILE: 202400000000077\nESITO NEGATIVO - SCARTATO\nACCETTATO CON "
                           "SEGNALAZIONI: W12 SEGNALAZIONE DI PROVA")},
        {"refused", Reply::returns(QStringLiteral("File non accettato")), 1, QString()},
        {"refused in words holding success", Reply::returns(QStringLiteral("invio con insuccesso")), 1, QString()},
        {"fault", Reply::fault(QStringLiteral("servizio non disponibile")), 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{c.put}, {Reply::attachment(outcome('1'))}});
        Office o(fake);
        // The raw bytes of the register are compared rather than the stamps, so any change to the
        // file is noticed, not just one to the flow fields.
        const std::string before = readBytes(o.t.registers("2024.DER"));
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        screen->BCONF->click();
        ASSERT_TRUE(waitUntil([&] { return !screen->waiting(); }));
        EXPECT_EQ(fake.received().size(), c.requests);
        EXPECT_EQ(screen->RICHED->toPlainText(), c.details);
        EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before);
    }
}

TEST(IntegratedFlowScreen, LeavingDuringTheWaitSendsNothingAndUsesUpTheNumber)
{
    // Accepting replies are loaded although none should be used: if the wait survived the button,
    // the send would go through and appear in the requests and in the register.
    CustomsFake fake({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(fake);
    const std::string before = readBytes(o.t.registers("2024.DER"));
    {
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        screen->BCONF->click();
        ASSERT_TRUE(screen->waiting());
        screen->BABBANDONA->click();
        EXPECT_FALSE(screen->waiting());
        // Runs longer than one interval of the wait, so a timer that was still active would fire
        // within this time.
        idle(SignedFileWait::kInterval + 700ms);
    }
    EXPECT_TRUE(fake.received().empty());
    EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before);
    EXPECT_TRUE(fs::exists(o.archive("ABCD0110.C01")));

    // A new screen proposes 2 because ABCD0110.C01 is still in the archive. A number once written
    // to a file is not given out again, even when the flow was never sent.
    auto again = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
    EXPECT_EQ(again->NUMFLU->text(), QStringLiteral("2"));
}

TEST(IntegratedFlowScreen, RefusesToConfirmWithoutATickABadYearOrABadDate)
{
    struct Case {
        const char* name;
        std::function<void(TFCREAFIRMAINVIACHILKAT&)> change;
        QString message;
        const char* focus;
    };
    // Each case spoils one thing on a screen that could otherwise be confirmed, and expects one
    // message and the focus on the field to correct.
    const Case cases[] = {
        {"nothing ticked", [](TFCREAFIRMAINVIACHILKAT& s) { s.BNESSUNOClick(); }, QStringLiteral("Seleziona almeno un messaggio"),
         "CELENCO"},
        {"year out of range", [](TFCREAFIRMAINVIACHILKAT& s) { s.LANNO->setText(QStringLiteral("2018")); },
         QStringLiteral("Anno errato"), "LANNO"},
        {"not a date", [](TFCREAFIRMAINVIACHILKAT& s) { s.DATFLU->setText(QStringLiteral("32/01/2025")); },
         QStringLiteral("Data errata"), "DATFLU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{}, {}});
        Office o(fake);
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        c.change(*screen);
        screen->BCONF->click();
        EXPECT_EQ(o.t.prompt.messages(), QStringList{c.message});
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_TRUE(screen->BCONF->isEnabled());
        EXPECT_FALSE(screen->waiting());
        // The checks come before the flow file is written, so a refused confirmation uses up no
        // number.
        EXPECT_TRUE(fs::is_empty(o.t.dir / "XFIRMA" / "2025"));
    }
}

TEST(IntegratedFlowScreen, AFailedSigningSaysWhyAndEndsTheRun)
{
    // The first case gives the right file with the wrong password, the second a PEM certificate
    // where PKCS #12 is needed. The reasons differ, so the user can tell a password to correct
    // from a file to replace.
    const struct {
        const char* what;
        const char* file;
        QString reason;
    } cases[] = {
        {"wrong password", "firma.pfx", QString::fromUtf8("non è corretta: correggerla nelle impostazioni di firma")},
        {"not a certificate file", "ca.pem", QString::fromUtf8("(il file non è in formato PKCS#12)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CustomsFake fake({{Reply::returns(kAccepted)}, {}});
        Office o(fake);
        o.sign(2, pathText(Certificates::instance().file(c.file)), QStringLiteral("password sbagliata"));
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        screen->BCONF->click();
        EXPECT_FALSE(screen->waiting());
        ASSERT_EQ(o.t.prompt.messages().size(), 1);
        EXPECT_TRUE(o.t.prompt.messages().front().contains(c.reason)) << o.t.prompt.messages().front().toStdString();
        // "sbagliata" is part of the password given above: the message must explain the failure
        // without repeating the password.
        EXPECT_FALSE(o.t.prompt.messages().front().contains(QStringLiteral("sbagliata")));
        EXPECT_EQ(screen->RICHED->toPlainText(), o.t.prompt.messages().front());
        EXPECT_FALSE(fs::exists(SignedCopyPath(o.archive("ABCD0110.C01"))));
        // Waits past one round to show that the failed signing left no timer that would send
        // later.
        idle(SignedFileWait::kInterval + 500ms);
        EXPECT_TRUE(fake.received().empty());
    }
}

TEST(IntegratedFlowScreen, ThePrintCarriesTheSentHeadingOnce)
{
    CustomsFake fake({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(fake);
    auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
    screen->BCONF->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->waiting(); }));
    const fs::path pdf = o.t.dir / "stampa.pdf";
    o.t.prompt.printToFile = pathText(pdf);
    const QString heading = QStringLiteral("\n\n\n\nFLUSSO INVIATO: ABCD0110.C01 il 10/01/2025\n\n") + kPositiveDetails;
    // One answer for each of the three print requests below, in order: cancelled, printed,
    // printed. The heading goes into the text at the first print that is carried out, and the
    // third request finds it there and must not add a second one.
    o.t.prompt.answer({false, true, true});
    screen->BSTAMPAClick(); // cancelled: nothing changes
    EXPECT_EQ(screen->RICHED->toPlainText(), kPositiveDetails);
    screen->BSTAMPAClick();
    EXPECT_EQ(screen->RICHED->toPlainText(), heading);
    EXPECT_GT(fs::file_size(pdf), 0u);
    screen->BSTAMPAClick();
    EXPECT_EQ(screen->RICHED->toPlainText(), heading);
}

// ---- Outside signing program -------------------------------------------------------------------

namespace {

// The outside program's screens: TFTELEMATICO is opened by the first one through the screens; here
// it is shown for real and `drive` acts on it while it is open.
struct OutsideFlow {
    // The action runs inside the click on the first screen's BCONF, so `drive` has to be set
    // before that click. The lambda keeps a pointer to this object, which therefore must stay in
    // place and alive for as long as the Office may open the send screen.
    explicit OutsideFlow(Office& office) : o(office)
    {
        o.t.screens.actions[QStringLiteral("TFTELEMATICO")] = [this] {
            send = std::make_unique<TFTELEMATICO>(o.t.ctx);
            send->outcomePause = 0ms;
            send->show();
            QApplication::processEvents();
            if (drive)
                drive(*send);
        };
    }

    std::unique_ptr<TFCREAFIRMAINVIAREGISTRO> openFirst() { return open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx); }

    Office& o;
    // Kept after the action ends, so a test can still read the send screen's fields once the first
    // screen's click has returned.
    std::unique_ptr<TFTELEMATICO> send;
    std::function<void(TFTELEMATICO&)> drive;
};

// Sets the state directly: in Qt this emits toggled but not clicked. Nothing is sent until BCONF
// is confirmed.
void choose(QRadioButton* choice)
{
    choice->setChecked(true);
}

} // namespace

TEST(OutsideFlowScreens, TheStandInSignerSignsAndTheProductionSendStamps)
{
    CustomsFake fake({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(fake);
    // A signing program as an office would have: it signs every file waiting in the to-sign folder
    // into the signed folder, writing under another name first.
    const fs::path signer = o.t.dir / "firmatore.sh";
    const auto& c = Certificates::instance();
    // The send screen waits for the name ending in .p7m. Writing to .tmp and renaming means that
    // this name appears only with a complete file behind it. -nodetach puts the flow inside the
    // signature, which lets verifiedContent() take it out again.
    writeBytes(signer, "#!/bin/sh\nfor f in '" + o.toSign.string() + "'/*; do\n  n=$(basename \"$f\")\n"
                           "  openssl cms -sign -binary -nodetach -md sha256 -outform DER -in \"$f\" -signer '"
                           + c.file("leaf.pem").string() + "' -inkey '" + c.file("leaf.key").string() + "' -out '"
                           + o.signedFolder.string() + "/'\"$n.tmp\" && mv '" + o.signedFolder.string() + "/'\"$n.tmp\" '"
                           + o.signedFolder.string() + "/'\"$n.p7m\"\ndone\n");
    // Gives the script the execute permission, without which it could not be started as a program.
    fs::permissions(signer, fs::perms::owner_all);
    o.sign(0, {}, {}, pathText(signer));
    // The real launcher replaces the recording one from the test context, so that confirming truly
    // starts the script.
    platform::DesktopLauncher launcher;
    o.t.ctx.attach(launcher);

    OutsideFlow f(o);
    // A return inside the lambda leaves only the lambda. The flag carries the result out, and the
    // ASSERT after the click then ends the test itself.
    bool foundInTime = false;
    f.drive = [&](TFTELEMATICO& send) {
        // While waiting, the screen names the file it expects, in the signed folder. The choice of
        // environment stays hidden until that file is found.
        EXPECT_TRUE(send.LPROGRESSO->text().startsWith(pathText(o.signedFolder / "ABCD0110.C07.p7m") + " - "));
        EXPECT_TRUE(send.GAMBIENTE->isHidden());
        foundInTime = waitUntil([&] { return send.signedFileFound(); }, 20s);
        if (!foundInTime)
            return;
        EXPECT_FALSE(send.GAMBIENTE->isHidden());
        EXPECT_TRUE(send.BFIRMA->isHidden());
        EXPECT_EQ(send.LNOMEFLUSSO->text(), QStringLiteral("ABCD0110.C07"));
        choose(send.RREALE);
        send.BCONF->click();
    };
    auto first = f.openFirst();
    EXPECT_EQ(first->LFLUSSO->text(), pathText(o.toSign) + "/");
    EXPECT_TRUE(first->CFIRMA->isChecked());
    first->NUMFLU->setText(QStringLiteral("7"));
    first->BCONF->click();

    ASSERT_TRUE(foundInTime);
    EXPECT_EQ(o.t.screens.shown, QStringList{QStringLiteral("TFTELEMATICO")});
    EXPECT_FALSE(first->isVisible());
    const fs::path flow = o.toSign / "ABCD0110.C07";
    EXPECT_EQ(verifiedContent(o.signedFolder / "ABCD0110.C07.p7m"), readBytes(flow));
    const auto received = fake.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].params.value("fileMsg_Nome"), QStringLiteral("ABCD0110.C07.p7m"));
    EXPECT_EQ(received[1].params.value("fileName"), QStringLiteral("ABCD0110.J07.p7m"));
    EXPECT_EQ(f.send->RICHED->toPlainText(), kPositiveDetails);
    // The typed number 7 is used for the file name, on two digits as C07, and for the stamps. All
    // three unsent records were left ticked, so all three carry it.
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, day("02/12/2024")}, {7, kToday}, {7, kToday}, {7, kToday}}));
}

TEST(OutsideFlowScreens, TestSendAcceptedThenProductionInTheSameConfirmationThenAlreadySent)
{
    CustomsFake production({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    CustomsFake test({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(production, &test);
    o.sign(0, {}, {}); // no signing program: the send screen opens at once
    OutsideFlow f(o);
    f.drive = [&](TFTELEMATICO& send) {
        // Confirming before the signed file exists must only produce the message that the flow is
        // not signed.
        send.BCONFClick();
        // This text is no signature at all: the screen goes on as soon as a file with the expected
        // name is there, without examining its content here.
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato altrove");
        ASSERT_TRUE(waitUntil([&] { return send.signedFileFound(); }));
        // The signed file is found but no environment is chosen yet, so this click ends with the
        // second message.
        send.BCONFClick();
        choose(send.RPROVA);
        o.t.prompt.answer(true); // OK: on to production
        // This one confirmation makes two complete sends. The test service accepts, the queued OK
        // answers the question, the screen moves the choice to RREALE and the production service
        // gets the same file.
        send.BCONFClick();
        EXPECT_TRUE(send.RREALE->isChecked());
        EXPECT_EQ(send.RICHED->toPlainText(), kPositiveDetails);
        send.BCONFClick();
    };
    auto first = f.openFirst();
    EXPECT_EQ(first->NUMFLU->text(), QStringLiteral("1"));
    first->BCONF->click();

    // Four clicks give six texts: one for the missing signature, one for the missing environment,
    // three for the double send (test reply, question, production reply) and one for the flow
    // already sent.
    EXPECT_EQ(o.t.prompt.texts(),
              (QStringList{QString::fromUtf8("Il flusso non è stato firmato !"),
                           QStringLiteral("Non è stato selezionato l'ambiente per l'invio"),
                           QStringLiteral("risposta del webservice: ") + kAccepted,
                           QString::fromUtf8("Il file è stato accettato nell'ambiente di prova!  PREMI \"OK\" PER INVIARLO "
                                             "NELL'AMBIENTE REALE"),
                           QStringLiteral("risposta del webservice: ") + kAccepted, QString::fromUtf8("Flusso già inviato !")}));
    // Two requests at each service mean one put and one outcome; the last click added none.
    ASSERT_EQ(test.received().size(), 2u);
    ASSERT_EQ(production.received().size(), 2u);
    EXPECT_EQ(production.received()[0].params.value("fileMsg_Nome"), QStringLiteral("ABCD0110.C01.p7m"));
    EXPECT_TRUE(o.t.ctx.UseProductionEndpoint);
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, day("02/12/2024")}, {1, kToday}, {1, kToday}, {1, kToday}}));

    // The E.D.I. page follows the environment of the last send.
    f.send->BEDIClick();
    EXPECT_EQ(o.t.launcher.urls(), std::vector<QUrl>{QUrl(QStringLiteral("https://edi.example/reale"))});
}

TEST(OutsideFlowScreens, ATestSendWithErrorsStampsNothingAndAsksNothing)
{
    // The production service would accept a put, so its empty list of requests further down shows
    // that the screen did not go on by itself after a rejected test.
    CustomsFake production({{Reply::returns(kAccepted)}, {}});
    CustomsFake test({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('1'))}});
    Office o(production, &test);
    o.sign(0, {}, {});
    const std::string before = readBytes(o.t.registers("2024.DER"));
    OutsideFlow f(o);
    f.drive = [&](TFTELEMATICO& send) {
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato altrove");
        ASSERT_TRUE(waitUntil([&] { return send.signedFileFound(); }));
        choose(send.RPROVA);
        send.BCONFClick();
    };
    // The temporary returned by openFirst() lives until the end of this statement, so the first
    // screen exists for the whole click, including everything `drive` does.
    f.openFirst()->BCONF->click();
    EXPECT_EQ(o.t.prompt.messages().back(), QStringLiteral("Il file contiene errori."));
    EXPECT_EQ(o.t.prompt.unusedAnswers(), 0u);
    EXPECT_EQ(test.received().size(), 2u);
    EXPECT_TRUE(production.received().empty());
    EXPECT_FALSE(o.t.ctx.UseProductionEndpoint);
    EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before);
    // With the last send made to the test service, the button opens the test page.
    f.send->BEDIClick();
    EXPECT_EQ(o.t.launcher.urls(), std::vector<QUrl>{QUrl(QStringLiteral("https://edi.example/prova"))});
}

namespace {

// Counts the sends only. Requests for an outcome are left out, since the number of those is not
// what the tests limit.
int puts(const CustomsFake& fake)
{
    int count = 0;
    for (const CustomsFake::Received& request : fake.received())
        count += request.operation == QStringLiteral("put");
    return count;
}

} // namespace

// The production service took the flow, then its stamping failed (the disk too full to write the
// excise register again): the flow is at customs all the same, so a second CONFERMA does not put
// it again, and the clerk is told which flow was delivered and which screens finish the work.
TEST(OutsideFlowScreens, AFlowTheServiceTookIsNeverPutAgainWhenItsStampingFails)
{
    // Each list holds a second reply, so that a repeated put would be answered and counted instead
    // of failing for lack of one.
    CustomsFake fake({{Reply::returns(kAccepted), Reply::returns(kAccepted)},
                      {Reply::attachment(outcome('0')), Reply::attachment(outcome('0'))}});
    Office o(fake);
    o.sign(0, {}, {});
    const std::string before = readBytes(o.t.registers("2024.DER"));
    const QString delivered = QString::fromUtf8("Il flusso ABCD0110.C01 è stato consegnato");
    OutsideFlow f(o);
    f.drive = [&](TFTELEMATICO& send) {
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato altrove");
        ASSERT_TRUE(waitUntil([&] { return send.signedFileFound(); }));
        choose(send.RREALE);
        {
            // The limit lies one byte below the register's size, so writing it again at the same
            // length cannot be completed. The block ends before the second click: there is room
            // again by then, and the refusal comes from the flow being already sent.
            testing_support::DiskFullAt full(before.size() - 1);
            testing_support::QueueClick(send.BCONF);
            ASSERT_TRUE(waitUntil([&] { return !o.t.prompt.messages().filter(delivered).isEmpty(); }));
        }
        testing_support::QueueClick(send.BCONF);
        // The second confirmation is over when this is the latest message. Waiting for it gives a
        // wrongly repeated put the time to happen before the count is taken.
        ASSERT_TRUE(waitUntil([&] { return o.t.prompt.messages().back() == QString::fromUtf8("Flusso già inviato !"); }));
    };
    f.openFirst()->BCONF->click();

    EXPECT_EQ(puts(fake), 1);
    EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before) << "nothing stamped";
    EXPECT_EQ(f.send->RICHED->toPlainText(), kPositiveDetails);
    // The message names the flow and the two screens, around the reason the stamping failed.
    const QStringList around = DeliveredButUnfinishedMessage(QStringLiteral("ABCD0110.C01"), QStringLiteral("@")).split(u'@');
    // Splitting at the "@" put in place of the reason leaves the fixed text before and after it.
    // Exactly two parts also proves that the message has no "@" of its own.
    ASSERT_EQ(around.size(), 2);
    const QStringList told = o.t.prompt.messages().filter(delivered);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(around[0]) && told[0].endsWith(around[1])) << told[0].toStdString();
    // The message starts and ends with the fixed parts; being longer than both together, it must
    // hold some text between them.
    EXPECT_GT(told[0].size(), around[0].size() + around[1].size()) << "the reason is given";
    EXPECT_TRUE(told[0].contains(QStringLiteral("\"Verifica l'esito d'invio di un flusso\""))
                && told[0].contains(QStringLiteral("\"Segna una comunicazione come inviata\"")));
}

// While the outcome is awaited the clerk clicks CONFERMA again and the window's close button: both
// are dropped, so afterwards the flow is not sent to the test service a second time and the screen
// stays open with the outcome.
TEST(OutsideFlowScreens, AClickAndACloseMadeWhileTheOutcomeIsAwaitedDoNothingAfterwards)
{
    CustomsFake production({{}, {}});
    // The 1.5 second delay keeps the outcome pending long enough for the extra click and close to
    // arrive. The second pair of replies is there so that a repeated send would be served and
    // counted.
    CustomsFake test({{Reply::returns(kAccepted), Reply::returns(kAccepted)},
                      {Reply::delayed(1.5, QStringLiteral("in lavorazione")), Reply::delayed(1.5, QStringLiteral("in lavorazione"))}});
    Office o(production, &test);
    o.sign(0, {}, {});
    OutsideFlow f(o);
    bool queued = false;
    f.drive = [&](TFTELEMATICO& send) {
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato altrove");
        ASSERT_TRUE(waitUntil([&] { return send.signedFileFound(); }));
        choose(send.RPROVA);
        // Once the service's reply to the put was shown, the outcome is being awaited.
        QTimer during;
        during.setInterval(20);
        // This runs inside the event loop that the screen keeps turning while it waits. The flag
        // makes it queue the click and the close a single time, though the timer fires every 20
        // ms.
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (queued || o.t.prompt.messages().filter(QStringLiteral("risposta del webservice")).isEmpty())
                return;
            queued = true;
            testing_support::QueueClick(send.BCONF);
            testing_support::QueueClose(&send);
        });
        during.start();
        testing_support::QueueClick(send.BCONF);
        ASSERT_TRUE(waitUntil([&] { return o.t.prompt.messages().contains(QStringLiteral("Il file contiene errori.")); }));
        during.stop();
        // Input that had been held back instead of dropped would take effect in this time, after
        // the first send has ended.
        idle(500ms);
    };
    f.openFirst()->BCONF->click();

    EXPECT_TRUE(queued);
    EXPECT_EQ(puts(test), 1);
    EXPECT_EQ(test.received().size(), 2u) << "one put and one outcome";
    // Shows that the queued close was dropped too: the clerk can still read the outcome.
    EXPECT_TRUE(f.send->isVisible());
    EXPECT_EQ(o.t.prompt.messages().filter(QStringLiteral("risposta del webservice")).size(), 1);
}

// With RSITO the clerk uploads the file on the customs page by hand. The program gets no outcome
// to wait for, so it stamps the ticked records on confirmation and opens the production page.
TEST(OutsideFlowScreens, ManualSendingStampsAtOnceAndOpensTheCustomsPage)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.sign(0, {}, {});
    OutsideFlow f(o);
    f.drive = [&](TFTELEMATICO& send) {
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato altrove");
        ASSERT_TRUE(waitUntil([&] { return send.signedFileFound(); }));
        choose(send.RSITO);
        send.BCONFClick();
    };
    f.openFirst()->BCONF->click();
    EXPECT_TRUE(fake.received().empty());
    EXPECT_EQ(o.t.launcher.urls(), std::vector<QUrl>{QUrl(QStringLiteral("https://edi.example/reale"))});
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, day("02/12/2024")}, {1, kToday}, {1, kToday}, {1, kToday}}));
}

TEST(OutsideFlowScreens, LeavingTheSendScreenBeforeTheSignedFileSendsNothing)
{
    CustomsFake fake({{Reply::returns(kAccepted)}, {Reply::attachment(outcome('0'))}});
    Office o(fake);
    o.sign(0, {}, {});
    const std::string before = readBytes(o.t.registers("2024.DER"));
    OutsideFlow f(o);
    f.drive = [&](TFTELEMATICO& send) {
        EXPECT_TRUE(send.waiting());
        send.BABBANDONAClick();
        EXPECT_FALSE(send.waiting());
        // The expected file arrives after the screen was left. One full round passes, and
        // signedFileFound() must stay false because the wait was stopped.
        writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "firmato troppo tardi");
        idle(SignedFileWait::kInterval + 500ms);
        EXPECT_FALSE(send.signedFileFound());
    };
    f.openFirst()->BCONF->click();
    // Leaving does not withdraw the flow: its file remains in the to-sign folder, while the
    // register is untouched.
    EXPECT_TRUE(fs::exists(o.toSign / "ABCD0110.C01"));
    EXPECT_TRUE(fake.received().empty());
    EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before);
}

TEST(OutsideFlowScreens, WithoutSigningTheRecordsAreStampedAtOnceWithTheTypedNumber)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.sign(0, {}, {});
    auto first = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
    // With signing unticked nothing is launched and no send screen opens; the records count as
    // sent as soon as the flow file is written.
    first->CFIRMA->setChecked(false);
    first->CELENCO->item(0)->setCheckState(Qt::Unchecked);
    first->NUMFLU->setText(QStringLiteral("4")); // already used in December: taken as typed
    first->DATFLU->setText(QStringLiteral("02/12/2024"));
    first->BCONF->click();
    EXPECT_TRUE(o.t.screens.shown.isEmpty());
    EXPECT_TRUE(o.t.launcher.calls().empty());
    // The file is named after the typed date and number, not the clock: 02/12/2024 with 4 gives
    // ABCD1202.C04.
    EXPECT_TRUE(fs::exists(o.toSign / "ABCD1202.C04"));
    const double december = day("02/12/2024");
    // Row 0, unticked above, is record 2 and stays unsent. Records 3 and 4 get the same stamp that
    // record 1 already had, so reusing a number is accepted here.
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, december}, {0, 0}, {4, december}, {4, december}}));
    EXPECT_FALSE(first->isVisible());
}

TEST(OutsideFlowScreens, WithoutBothSigningFoldersTheScreenRefusesToStart)
{
    // The precondition check asks for the folders only when the outside program is chosen; this
    // screen also serves integrated signing while the signing module is missing.
    struct Case {
        const char* name;
        int method;
        bool toSign;
        bool signedFiles;
    };
    const Case cases[] = {
        {"outside program, no folders", 0, false, false},
        {"outside program, no signed folder", 0, true, false},
        {"outside program, no to-sign folder", 0, false, true},
        {"certificate file without the module", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{}, {}});
        Office o(fake);
        store::SigningSettings settings;
        settings.method = c.method;
        settings.toSignFolder = c.toSign ? pathText(o.toSign) + "/" : QString();
        settings.signedFolder = c.signedFiles ? pathText(o.signedFolder) + "/" : QString();
        store::SaveSigningSettings(o.t.ctx, settings);
        // Without the module, method 2 also leads to this screen. The ASSERT below confirms that
        // each case really tests the screen that the program would choose.
        fs::remove(o.t.ctx.ProgramFolder / store::SigningModuleFileName().toStdString());
        ASSERT_EQ(FlowScreenName(o.t.ctx), QStringLiteral("TFCREAFIRMAINVIAREGISTRO"));
        const std::string before = readBytes(o.t.registers("2024.DER"));

        testing_support::RealMessageBoxes boxes(o.t.prompt);
        // The screen is run with exec() instead of open(), because the refusal has to end the
        // modal loop by itself.
        TFCREAFIRMAINVIAREGISTRO screen(o.t.ctx);
        bool heldOpen = false;
        // If the screen stays open, this closes it after five seconds, so the test fails through
        // heldOpen instead of hanging. Tying the timer to the screen cancels it when the screen is
        // destroyed earlier.
        QTimer::singleShot(5000, &screen, [&] {
            heldOpen = true;
            screen.reject();
        });
        screen.exec();

        EXPECT_FALSE(heldOpen);
        EXPECT_EQ(boxes.closed(), 1);
        EXPECT_EQ(o.t.prompt.messages(), QStringList{QStringLiteral("NON SONO STATI INDICATI I PERCORSI DELLE APPLICAZIONI")});
        EXPECT_TRUE(o.t.screens.shown.isEmpty());
        EXPECT_TRUE(fs::is_empty(o.toSign));
        EXPECT_EQ(readBytes(o.t.registers("2024.DER")), before);
    }
}

TEST(OutsideFlowScreens, ABadNumberOrNoTickWritesNothing)
{
    struct Case {
        const char* name;
        const char* number;
        bool untickAll;
        QStringList messages;
        const char* focus;
    };
    // A bad number is refused without a message: the focus returns to NUMFLU and FlowName becomes
    // "ERRORE". Only the empty selection is explained to the user.
    const Case cases[] = {
        {"zero", "0", false, {}, "NUMFLU"},
        {"empty", "", false, {}, "NUMFLU"},
        {"negative", "-3", false, {}, "NUMFLU"},
        {"nothing ticked", "1", true, {QStringLiteral("NON E' STATO SELEZIONATO ALCUN MESSAGGIO")}, "CELENCO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{}, {}});
        Office o(fake);
        o.sign(0, {}, {});
        auto first = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
        first->NUMFLU->setText(QString::fromLatin1(c.number));
        if (c.untickAll)
            first->BNESSUNOClick();
        first->BCONF->click();
        EXPECT_EQ(o.t.prompt.messages(), c.messages);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focus));
        EXPECT_TRUE(fs::is_empty(o.toSign));
        EXPECT_TRUE(first->isVisible());
        EXPECT_TRUE(o.t.screens.shown.isEmpty());
        if (!c.untickAll)
            EXPECT_EQ(o.t.ctx.FlowName, QStringLiteral("ERRORE"));
    }
}

TEST(OutsideFlowScreens, AnExistingSignedCopyGoesOnlyWhenTheUserSaysYes)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.sign(0, {}, {});
    const fs::path earlier = o.signedFolder / "ABCD0110.C03.p7m";
    writeBytes(earlier, "il flusso firmato di stamattina");
    writeBytes(o.signedFolder / "ABCD0110.C01.p7m", "un altro flusso firmato");
    // An empty action lets the send screen be requested without a real one being shown; the
    // request is still recorded in `shown`.
    o.t.screens.actions[QStringLiteral("TFTELEMATICO")] = [] {};

    {
        // The user answers No: the earlier signed flow stays and nothing is written.
        auto first = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
        // Number 3 collides with `earlier`. The signed copy of flow 1 has another number and must
        // survive both answers.
        first->NUMFLU->setText(QStringLiteral("3"));
        o.t.prompt.answer(false);
        first->BCONF->click();
        ASSERT_EQ(o.t.prompt.shown().size(), 1u);
        EXPECT_EQ(o.t.prompt.shown().front().kind, testing_support::ScriptedPrompt::Kind::YesNo);
        EXPECT_EQ(o.t.prompt.texts().front(),
                  QStringLiteral("IL FILE E' GIA' PRESENTE NELLA CARTELLA \"FIRMATI\": VERRA' SOSTITUITO\r\rSOSTITUIRE IL FILE "
                                 "FIRMATO?"));
        EXPECT_EQ(readBytes(earlier), "il flusso firmato di stamattina");
        EXPECT_TRUE(fs::is_empty(o.toSign));
        EXPECT_EQ(QApplication::focusWidget(), first->NUMFLU);
        EXPECT_TRUE(o.t.screens.shown.isEmpty());

        // Yes: the old signed copy goes before the new flow file is written.
        o.t.prompt.answer(true);
        // The same screen is confirmed again, which works because the No left it open with its
        // fields unchanged.
        first->BCONF->click();
        EXPECT_FALSE(fs::exists(earlier));
        EXPECT_TRUE(fs::exists(o.toSign / "ABCD0110.C03"));
        EXPECT_EQ(o.t.screens.shown, QStringList{QStringLiteral("TFTELEMATICO")});
    }
    EXPECT_TRUE(fs::exists(o.signedFolder / "ABCD0110.C01.p7m"));
}

// The question is a real message box whose default button is No: Enter alone keeps the file.
TEST(OutsideFlowScreens, EnterOnTheReplaceQuestionKeepsTheSignedCopy)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    o.sign(0, {}, {});
    const fs::path earlier = o.signedFolder / "ABCD0110.C03.p7m";
    writeBytes(earlier, "il flusso firmato di stamattina");
    // The scripted prompt would answer by itself, so a real QtPrompt is used with a context of its
    // own. That context shares the Office's clock, folders and company data, and so finds the same
    // register, settings and signed file.
    platform::QtPrompt prompt(QStringLiteral("QUERNALDO"));
    store::Context ctx(prompt, o.t.clock);
    ctx.attach(o.t.screens);
    ctx.attach(o.t.launcher);
    ctx.ProgramFolder = o.t.ctx.ProgramFolder;
    ctx.DataFolder = o.t.ctx.DataFolder;
    ctx.RegistersFolder = o.t.ctx.RegistersFolder;
    ctx.TempFolder = o.t.ctx.TempFolder;
    ctx.CompanyData = o.t.ctx.CompanyData;
    ctx.ApplCfg = o.t.ctx.ApplCfg;
    ctx.WorkingYear = QStringLiteral("2024");
    auto first = open<TFCREAFIRMAINVIAREGISTRO>(ctx);
    first->NUMFLU->setText(QStringLiteral("3"));

    QString asked;
    // click() does not return while the message box is open, so the timer has to be started first;
    // it fires inside the box's own event loop.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Without a box nothing is recorded, `asked` stays empty and the check on its text fails.
        // The key goes straight to the box, where Enter presses the default button.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        }
    });
    closer.start();
    first->BCONF->click();
    closer.stop();

    EXPECT_TRUE(asked.startsWith(QStringLiteral("IL FILE E' GIA' PRESENTE"))) << asked.toStdString();
    EXPECT_EQ(readBytes(earlier), "il flusso firmato di stamattina");
    EXPECT_TRUE(fs::is_empty(o.toSign));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(o.t.screens.shown.isEmpty());
}

TEST(OutsideFlowScreens, ASigningProgramThatCannotStartIsNamedAndNothingFollows)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    const QString missing = pathText(o.t.dir / "non_esiste.sh");
    o.sign(0, {}, {}, missing);
    auto first = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
    first->BCONF->click();
    EXPECT_EQ(o.t.prompt.messages(), QStringList{QStringLiteral("Impossibile avviare il programma di firma: ") + missing});
    EXPECT_TRUE(o.t.screens.shown.isEmpty());
    // The flow file is written before the program is launched, so it remains in the to-sign
    // folder. No record is stamped, because the run stops there.
    EXPECT_TRUE(fs::exists(o.toSign / "ABCD0110.C01"));
    EXPECT_EQ(stamps(o.t.ctx, "2024"), (std::vector<Stamp>{{4, day("02/12/2024")}, {0, 0}, {0, 0}, {0, 0}}));
}

// Enter on the list of records to send moves on past "Tutti" and "Nessuno" to what follows them, on
// both flow screens: a record the clerk unticked stays unticked, and a second Enter goes on to the
// confirmation instead of pressing "Tutti" again and again. Nothing is confirmed by the first Enter.
// Enter alone from the flow's date, the screen as it opens: date, number, year, the list of records
// and on to CONFERMA, on both flow screens, with nothing shown on the way.
TEST(IntegratedFlowScreen, EnterAloneGoesFromTheDateToConferma)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    const auto walk = [&o](QDialog* screen, QWidget* confirm) {
        SCOPED_TRACE(screen->objectName().toStdString());
        testing_support::ShowActive(screen);
        QStringList path;
        // The limit of eight steps ends the walk if Enter keeps the focus in one place or goes
        // round in a circle. The names gathered on the way then show in the failure text where it
        // got stuck.
        for (int i = 0; i < 8 && QApplication::focusWidget() != confirm; ++i) {
            path << QApplication::focusWidget()->objectName();
            testing_support::TypeKeys(QStringLiteral("\r"));
        }
        EXPECT_EQ(QApplication::focusWidget(), confirm) << path.join(u' ').toStdString();
        EXPECT_TRUE(screen->isVisible());
        // No prompt on the way means that Enter reached the button without pressing it or setting
        // off a check.
        EXPECT_TRUE(o.t.prompt.shown().empty());
    };
    {
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        walk(screen.get(), screen->BCONF);
    }
    {
        auto screen = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
        walk(screen.get(), screen->BCONF);
    }
}

TEST(IntegratedFlowScreen, EnterOnTheListOfRecordsMovesOnPastTheTickButtons)
{
    CustomsFake fake({{}, {}});
    Office o(fake);
    // The widget after the tick buttons differs between the screens, so the caller gives it: BCONF
    // on the integrated screen, the signing choice CFIRMA on the other.
    const auto walk = [&o](QDialog* screen, QListWidget* list, QWidget* next) {
        SCOPED_TRACE(screen->objectName().toStdString());
        testing_support::ShowActive(screen);
        // Two rows are needed: one to untick and one to leave ticked for comparison.
        ASSERT_GE(list->count(), 2);
        testing_support::Enter(list);
        list->setCurrentRow(0);
        testing_support::TypeKeys(QStringLiteral(" ")); // the clerk unticks the first record
        ASSERT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        testing_support::TypeKeys(QStringLiteral("\r"));
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        // The two rows together rule out both buttons: "Tutti" would have ticked row 0 again, and
        // "Nessuno" would have cleared row 1.
        EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_TRUE(o.t.prompt.shown().empty());
    };
    {
        auto screen = open<TFCREAFIRMAINVIACHILKAT>(o.t.ctx);
        walk(screen.get(), screen->CELENCO, screen->BCONF);
    }
    {
        auto screen = open<TFCREAFIRMAINVIAREGISTRO>(o.t.ctx);
        walk(screen.get(), screen->CELENCO, screen->CFIRMA);
    }
    // No flow file in the archive shows that the integrated screen was not confirmed on the way.
    EXPECT_FALSE(fs::exists(o.archive("ABCD0110.C01")));
}
