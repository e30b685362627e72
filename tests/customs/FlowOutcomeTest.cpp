/*
 * Checks how the customs answer for a sent flow is named, fetched, unwrapped, parsed and written
 * out, and how the records of one flow are listed. A fake service plays the customs site: it holds
 * one list of replies for sending and one for fetching, and keeps the requests it receives. The
 * fetch tests build a SentFlow on that fake, call the fetch with short pauses, then compare the
 * returned outcome, the details file, the prompt's messages and the requests. The parser tests
 * work on lines built to the fixed columns of an outcome file, so the builders at the top must
 * keep those columns exact.
 */
#include "customs/FlowOutcome.h"

#include "CustomsFake.h"
#include "customs/CustomsWebService.h"
#include "customs/FlowMaintenance.h"
#include "support/Fixtures.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace customs;
using testing_support::CustomsFake;
using testing_support::TempDir;
using testing_support::TestContext;

namespace {

using Reply = CustomsFake::Reply;

// The two lines shown and written when no outcome could be read: this one first, then a hint that
// differs between the flow screens and the check screen.
const QString kNoDetails = QStringLiteral(" -- DETTAGLI NON PERVENUTI DAL WEBSERVICE -- ");
const QString kFlowHint = QStringLiteral("    Interroga il sistema telematico doganale E.D.I. per l'esito. ");
const QString kCheckHint = QStringLiteral(
    "    Usa la funzione INTERROGAZIONE sul sito EDI REALE per verificare che il flusso sia stato acquisito. ");

// A registration line of an outcome file: the record prefix somewhere in columns 1-27, the
// registration number in 28-42, the result in 43.
QByteArray registration(const char* prefix, const char* number, const char* result, const char* tail = "  000002")
{
    // With ALCOMB this makes 6 + 13 = 19 characters, so 8 blanks bring it to 27. The number then
    // starts at index 27 and the result falls at index 42. Padding does not cut, so a longer
    // prefix or number would push the result out of its column.
    QByteArray line = QByteArray(prefix) + "IT00ABC00001A";
    line = line.leftJustified(27, ' ');
    return line + QByteArray(number).leftJustified(15, ' ') + result + tail;
}

// Result 0 is read as accepted and 1 as rejected. The two numbers differ in their last digit, so a
// test with both records can tell whose lines came out.
const QByteArray kAccepted = registration("ALCOMB", "202400000012345", "0");
const QByteArray kRejected = registration("ALCOMB", "202400000012346", "1");

// A registration yields two lines of details, its number and its result, in that order. The
// default numbers here and in rejected() must stay equal to those of kAccepted and kRejected.
QStringList accepted(const char* number = "202400000012345")
{
    return {QStringLiteral("N° REGISTRAZIONE DEL FILE: ") + QLatin1String(number), QStringLiteral("ESITO POSITIVO")};
}
QStringList rejected(const char* number = "202400000012346")
{
    return {QStringLiteral("N° REGISTRAZIONE DEL FILE: ") + QLatin1String(number), QStringLiteral("ESITO NEGATIVO - SCARTATO")};
}

// The last line gets its CR LF too, and an empty list gives an empty text. Tests about a missing
// final line end therefore join their text by hand.
QByteArray lines(std::initializer_list<QByteArray> list)
{
    QByteArray text;
    for (const QByteArray& line : list)
        text += line + "\r\n";
    return text;
}

// The expected bytes of the details file: each line in code page 1252 and closed by CR LF, whereas
// the details returned to the caller are joined by a single LF.
std::string cp1252Lines(const QStringList& list)
{
    std::string text;
    for (const QString& line : list)
        text += store::UnicodeToCp1252(line) + "\r\n";
    return text;
}


// A flow just sent: its signed file's name, a flow file written in this run, the fake as the
// service.
struct SentFlow {
    // Both hosts lead to the same fake, so a test gets its replies whichever of the two the
    // context selects. Just the path of the signed file is set, not the file itself: a test that
    // sends must write it first. FlowWritten is filled because FetchOutcome asks the service for
    // nothing useful while it is empty, as a later test shows.
    explicit SentFlow(const CustomsFake& fake)
    {
        t.ctx.Installation.CustomsServiceProductionHost = fake.host();
        t.ctx.Installation.CustomsServiceTestHost = fake.host();
        t.ctx.Installation.CaFile = fake.caFile();
        t.ctx.SignedFlowPath = t.dir / "XFIRMA" / "2024" / "ABCD1216.C03.p7m";
        t.ctx.FlowWritten = QStringLiteral("C");
    }
    // Read as raw bytes, so that encoding and line ends are compared as well as the words.
    std::string details() const { return testing_support::readBytes(t.ctx.TempFolder / kDetailsFile); }
    TestContext t;
};

// A signed P7M of `content`, as a signing program makes it, in DER or PEM.
QByteArray signedP7m(const QByteArray& content, bool pem)
{
    // Key, certificate, input and result all live in this folder, which goes away on return. The
    // signed bytes are therefore read into memory before the function ends.
    TempDir dir;
    const auto path = [&dir](const char* name) { return QString::fromStdString((dir / name).string()); };
    testing_support::writeBytes(dir / "content.txt", content.toStdString());
    // A self-signed certificate made for each call, with an unencrypted key (-nodes) so that
    // openssl does not stop to ask for a passphrase.
    testing_support::RunOpenssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Agenzia di prova"), QStringLiteral("-keyout"),
                                 path("key.pem"), QStringLiteral("-out"), path("cert.pem")},
                                QStringLiteral("signer"));
    // -nodetach keeps the content inside the signature; without it there would be no text to
    // unwrap. -binary stops openssl from converting line ends, which the byte for byte comparison
    // with the input depends on.
    testing_support::RunOpenssl({QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                                 QStringLiteral("-nodetach"), QStringLiteral("-in"), path("content.txt"),
                                 QStringLiteral("-signer"), path("cert.pem"), QStringLiteral("-inkey"), path("key.pem"),
                                 QStringLiteral("-outform"), pem ? QStringLiteral("PEM") : QStringLiteral("DER"),
                                 QStringLiteral("-out"), path("signed.p7m")},
                                QStringLiteral("signer"));
    return QByteArray::fromStdString(testing_support::readBytes(dir / "signed.p7m"));
}

} // namespace

TEST(FlowOutcome, TheOutcomeNameHasAJInPlaceOfTheC)
{
    const struct {
        const char* sent;
        const char* outcome;
    } cases[] = {
        {"ABCD1216.C03.p7m", "ABCD1216.J03.p7m"}, // the flow screens ask with the signed file's name
        {"ABCD0203.C07", "ABCD0203.J07"},         // the check screen with the flow's name
        {"ABCD1216.C", "ABCD1216.J"},
        {"ABCD1216.", "ABCD1216."},               // too short to have a tenth character
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutcomeFileName(QString::fromLatin1(c.sent)), QString::fromLatin1(c.outcome)) << c.sent;
}

// The cases fix the order in which a line is judged. A blank followed by S or E makes it a warning
// or an error, even if its text names ALCOMB or ALCODA, and it is dropped when no registration
// came before. Other lines count as registrations if they hold a prefix. One registration without
// result 0 makes the whole outcome rejected, whatever the order; errors after an accepted one
// leave it positive. Without any registration the outcome is the bare ESITO NEGATIVO.
TEST(FlowOutcome, TheParserReportsRegistrationsWarningsAndErrorsAndDecidesTheOutcome)
{
    // The first two characters are the marker and are removed: " SRiga 3: ..." is reported from
    // "Riga 3" on, behind the wording for warnings.
    const QByteArray warning = " SRiga 3: importo arrotondato";
    const QByteArray error = " ERiga 4: periodo non valido";
    const QString warned = QStringLiteral("ACCETTATO CON SEGNALAZIONI: Riga 3: importo arrotondato");
    const QString erred = QStringLiteral("ERRORE SCARTATO: Riga 4: periodo non valido");
    // Columns are counted from the start of the line, not from the prefix. A blank put before
    // kRejected moves everything one place right: the 15 columns of the number now hold a blank
    // and the first 14 digits, and the result column holds the last digit, 6, which is not 0. A
    // line cut at 42 characters has no result and also counts as rejected; a number cut short is
    // reported as far as it goes.
    const struct {
        const char* name;
        QByteArray text;
        QStringList lines;
        const char* outcome;
    } cases[] = {
        {"accepted", lines({"HEADER ABCD1216.C03", kAccepted}), accepted(), "ESITO POSITIVO"},
        {"rejected", lines({kRejected}), rejected(), "ESITO NEGATIVO - SCARTATO"},
        {"ALCODA records", lines({registration("ALCODA", "202400000000001", "0")}), accepted("202400000000001"),
         "ESITO POSITIVO"},
        {"warnings and errors only after the registration line",
         lines({warning, error, kAccepted, warning, error, " XRiga 5: altro", "SRiga 6 senza blank"}),
         accepted() + QStringList{warned, erred}, "ESITO POSITIVO"},
        {"a warning naming the record prefix", lines({kAccepted, " SRiga 3: il campo ALCOMB contiene spazi"}),
         accepted() + QStringList{QStringLiteral("ACCETTATO CON SEGNALAZIONI: Riga 3: il campo ALCOMB contiene spazi")},
         "ESITO POSITIVO"},
        {"an error naming the record prefix", lines({kAccepted, " ERiga 4: record ALCODA senza periodo"}),
         accepted() + QStringList{QStringLiteral("ERRORE SCARTATO: Riga 4: record ALCODA senza periodo")}, "ESITO POSITIVO"},
        {"a warning naming the prefix before any registration", lines({" SRiga 1: campo ALCOMB", kAccepted}), accepted(),
         "ESITO POSITIVO"},
        {"a line naming the prefix after a blank and another letter is a registration",
         lines({kAccepted, " " + kRejected}), accepted() + rejected(" 20240000001234"), "ESITO NEGATIVO - SCARTATO"},
        {"accepted, then rejected", lines({kAccepted, kRejected}), accepted() + rejected(), "ESITO NEGATIVO - SCARTATO"},
        {"rejected, then accepted", lines({kRejected, kAccepted}), rejected() + accepted(), "ESITO NEGATIVO - SCARTATO"},
        {"line too short for its result", lines({kAccepted.first(42)}), rejected("202400000012345"), "ESITO NEGATIVO - SCARTATO"},
        {"line too short for its number", lines({"ALCOMB IT00ABC00001A       2024"}),
         QStringList{QStringLiteral("N° REGISTRAZIONE DEL FILE: 2024"), QStringLiteral("ESITO NEGATIVO - SCARTATO")},
         "ESITO NEGATIVO - SCARTATO"},
        {"no registration line", lines({"HEADER", warning, error}), {}, "ESITO NEGATIVO"},
        {"empty file", "", {}, "ESITO NEGATIVO"},
        {"lines ended by LF alone, no final one", kAccepted + "\n" + warning, accepted() + QStringList{warned}, "ESITO POSITIVO"},
        {"code page 1252 text", lines({kAccepted, " SCitt\xe0: \xe8 corretta"}),
         accepted() + QStringList{QStringLiteral("ACCETTATO CON SEGNALAZIONI: Città: è corretta")}, "ESITO POSITIVO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedOutcome parsed = ParseOutcome(c.text);
        // The list is compared whole, so the order matters as well: details follow the order of
        // the lines in the file.
        EXPECT_EQ(parsed.lines, c.lines);
        EXPECT_EQ(parsed.outcome, QString::fromLatin1(c.outcome));
    }
}

TEST(FlowOutcome, ASignedOutcomeIsUnwrappedAndReadLikePlainText)
{
    // The registration line first and no line end after the last: read straight from the signed
    // bytes, the wrapping would run into both lines.
    const QByteArray text = kAccepted + "\r\n SRiga 3: segnalazione";
    // Both encodings must give back the same bytes, because the caller of UnwrapOutcome does not
    // say which one it holds.
    for (const bool pem : {false, true}) {
        SCOPED_TRACE(pem ? "PEM" : "DER");
        const QByteArray p7m = signedP7m(text, pem);
        EXPECT_EQ(UnwrapOutcome(p7m), text);
        EXPECT_EQ(ParseOutcome(UnwrapOutcome(p7m)).lines, ParseOutcome(text).lines);
    }
    // Text is taken as it is, even one that starts like DER or looks like base64.
    for (const QByteArray& plain : {text, QByteArray("0\x82 ALCOMB"), QByteArray("QUJD\r\n"), QByteArray()})
        EXPECT_EQ(UnwrapOutcome(plain), plain);

    // The first list of replies is for sending and stays empty, since this test only fetches; the
    // second is for fetching. This repeats the unwrapping through the whole path, from the reply
    // to the details file.
    CustomsFake fake({{}, {Reply::attachment(signedP7m(text, false))}});
    SentFlow flow(fake);
    // A zero pause keeps the test quick if an attempt fails; the tests about retries pass a real
    // one.
    const FlowOutcome outcome = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(0));
    EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO POSITIVO"));
    EXPECT_EQ(flow.details(), cp1252Lines(accepted() + QStringList{QStringLiteral("ACCETTATO CON SEGNALAZIONI: Riga 3: segnalazione")}));
}

// The plain case: one request, answered at once, so no message is shown. The error line reaches
// the details but leaves the outcome positive.
TEST(FlowOutcome, AFetchedOutcomeIsWrittenToDettagliAndShown)
{
    CustomsFake fake({{}, {Reply::attachment(lines({kAccepted, " ERiga 2: nota"}))}});
    SentFlow flow(fake);

    const FlowOutcome outcome = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(0));

    const QStringList expected = accepted() + QStringList{QStringLiteral("ERRORE SCARTATO: Riga 2: nota")};
    EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO POSITIVO"));
    EXPECT_EQ(outcome.details, expected.join(u'\n'));
    EXPECT_EQ(flow.details(), cp1252Lines(expected));
    // The degree sign is the single byte B0 in code page 1252 but two bytes in UTF-8, so this pins
    // the encoding without going through the conversion used for the expected text.
    EXPECT_EQ(flow.details().substr(0, 2), "N\xB0"); // code page 1252, as every text file of the program
    EXPECT_TRUE(flow.t.prompt.messages().isEmpty());
    const auto received = fake.received();
    ASSERT_EQ(received.size(), 1u);
    // The name asked for is derived from the signed file's path: its folder is left out and .p7m
    // is kept.
    EXPECT_EQ(received.front().params.value("fileName"), QStringLiteral("ABCD1216.J03.p7m"));
}

// A fault, a dropped connection and an HTTP error each count as a failed attempt and lead to
// another, up to three. A proper reply without an outcome is an answer, so it ends the step after
// one request and without a message. When all three attempts fail, the third has its message too.
TEST(FlowOutcome, FailedAttemptsAreRetriedThreeTimesWithAPauseAndAMessageEach)
{
    const auto message = [](int attempt) {
        return QStringLiteral("Tentativo di connessione N. %1, verifica la disponibilità del sito delle dogane").arg(attempt);
    };
    const struct {
        const char* name;
        std::vector<Reply> replies;
        int requests;
        QStringList messages;
        const char* outcome;
    } cases[] = {
        {"third attempt answers", {Reply::fault(QStringLiteral("occupato")), Reply::drop(), Reply::attachment(lines({kAccepted}))},
         3, {message(1), message(2)}, "ESITO POSITIVO"},
        {"no attempt answers", {Reply::status(503)}, 3, {message(1), message(2), message(3)}, "ESITO NEGATIVO"},
        {"an answer without an outcome ends the attempts", {Reply::returns(QString())}, 1, {}, "ESITO NEGATIVO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The single 503 of the second case serves all three requests, so a list shorter than the
        // attempts is enough there.
        CustomsFake fake({{}, c.replies});
        SentFlow flow(fake);
        QElapsedTimer clock;
        clock.start();
        const FlowOutcome outcome = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(150));
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(outcome.outcome, QString::fromLatin1(c.outcome));
        EXPECT_EQ(flow.t.prompt.messages(), c.messages);
        EXPECT_EQ(fake.received().size(), static_cast<std::size_t>(c.requests));
        // The number of messages gives the number of pauses: two make at least 300 ms, three at
        // least 450 ms, and with none the bound is 0.
        EXPECT_GE(elapsed, 150 * c.messages.size()) << "the pause comes before each message";
        if (QString::fromLatin1(c.outcome) == u"ESITO NEGATIVO") {
            EXPECT_EQ(flow.details(), cp1252Lines({kNoDetails, kFlowHint}));
        }
    }
}

// A service that takes every call and never answers: the step ends after its three bounded calls
// and pauses, and meanwhile the office's window goes on repainting.
TEST(FlowOutcome, AServiceThatNeverAnswersEndsTheStepInTimeWithTheWindowPainted)
{
    // The limits the screens use bound the whole step to two minutes.
    EXPECT_LE(kOutcomeAttempts * (kOutcomeCallLimit + kOutcomePause), std::chrono::minutes(2));

    // Counts the paint events that are really delivered. update() merely queues one, so the count
    // grows only while events are being processed.
    class Window : public QWidget {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Window window;
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });
    // A repaint is asked for every 20 ms. The timer, like the painting, needs a running event
    // loop, so a fetch that blocked the thread would stop both.
    repaint.start(20);

    CustomsFake fake({{}, {Reply::silent()}});
    SentFlow flow(fake);
    constexpr std::chrono::milliseconds pause(300);
    constexpr std::chrono::milliseconds callLimit(700);
    // Reset here so that the painting done when the window was first shown does not count.
    window.paints = 0;
    QElapsedTimer clock;
    clock.start();
    const FlowOutcome outcome = FetchOutcome(flow.t.ctx, pause, callLimit);
    const qint64 elapsed = clock.elapsed();
    repaint.stop();

    EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO NEGATIVO"));
    const auto message = [](int attempt) {
        return QStringLiteral("Tentativo di connessione N. %1, verifica la disponibilità del sito delle dogane").arg(attempt);
    };
    EXPECT_EQ(flow.t.prompt.messages(), (QStringList{message(1), message(2), message(3)}));
    EXPECT_EQ(fake.received().size(), 3u);
    // 3 * (700 + 300) = 3000 ms. The elapsed time may fall 100 ms short of it or run up to 2000 ms
    // over.
    const qint64 bound = 3 * (callLimit + pause).count();
    EXPECT_GE(elapsed, bound - 100);
    EXPECT_LT(elapsed, bound + 2000);
    // Painted all along: in the calls and in the pauses alike.
    EXPECT_GE(window.paints, bound / 20 / 4) << "in " << elapsed << " ms";
    EXPECT_EQ(flow.details(), cp1252Lines({kNoDetails, kFlowHint}));
}

TEST(FlowOutcome, ALeftOverAttachmentIsNeverTakenForTheNewOutcome)
{
    // An empty reply is given to every request, so a positive outcome in this test could come from
    // nothing but the file left in the temp folder.
    CustomsFake fake({{}, {Reply::returns(QString())}});
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reply without attachment" : "service unreachable");
        SentFlow flow(fake);
        if (!reachable)
            flow.t.ctx.Installation.CustomsServiceTestHost = QStringLiteral("127.0.0.1:%1").arg(CustomsFake::closedPort());
        // The file left behind holds an accepted registration: if it were read, the outcome would
        // be ESITO POSITIVO. It must be gone afterwards even when no reply comes, so its removal
        // cannot depend on a successful call.
        testing_support::writeBytes(flow.t.ctx.TempFolder / kOutcomeAttachmentFile, lines({kAccepted}).toStdString());
        const FlowOutcome outcome = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(0));
        EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO NEGATIVO"));
        EXPECT_EQ(outcome.details, (QStringList{kNoDetails, kFlowHint}).join(u'\n'));
        EXPECT_FALSE(std::filesystem::exists(flow.t.ctx.TempFolder / kOutcomeAttachmentFile));
    }
}

// The service has a positive outcome ready, yet with FlowWritten empty the result is negative. The
// details stay empty as well, unlike after failed attempts, where the two notice lines are
// written.
TEST(FlowOutcome, TheFlowScreensReadAnOutcomeOnlyOnceAFlowWasWritten)
{
    CustomsFake fake({{}, {Reply::attachment(lines({kAccepted}))}});
    SentFlow flow(fake);
    flow.t.ctx.FlowWritten.clear();
    const FlowOutcome outcome = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(0));
    EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO NEGATIVO"));
    EXPECT_EQ(flow.details(), "");
}

// The check differs from the flow screens in three ways: it takes the name from FlowName instead
// of the signed file, it ignores FlowWritten, and it makes a single attempt with a message and a
// hint of its own.
TEST(FlowOutcome, TheCheckAsksOnceByTheFlowNameWhateverWasWritten)
{
    const QString retry = QStringLiteral(
        "Tentativo di prelievo esito senza risposta, attendi qualche secondo prima di fare il prossimo tentativo");
    {
        CustomsFake fake({{}, {Reply::attachment(lines({registration("ALCODA", "202400000000077", "0")}))}});
        SentFlow flow(fake);
        flow.t.ctx.FlowWritten.clear();
        flow.t.ctx.FlowName = QStringLiteral("ABCD0203.C07");
        const FlowOutcome outcome = FetchOutcomeForCheck(flow.t.ctx);
        EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO POSITIVO"));
        EXPECT_EQ(flow.details(), cp1252Lines(accepted("202400000000077")));
        const auto received = fake.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received.front().params.value("fileName"), QStringLiteral("ABCD0203.J07"));
    }
    {
        // A good reply waits behind the dropped one. It must stay unused: one request is received
        // and the outcome is negative, leaving the next attempt to the user.
        CustomsFake fake({{}, {Reply::drop(), Reply::attachment(lines({kAccepted}))}});
        SentFlow flow(fake);
        flow.t.ctx.FlowName = QStringLiteral("ABCD0203.C07");
        QElapsedTimer clock;
        clock.start();
        const FlowOutcome outcome = FetchOutcomeForCheck(flow.t.ctx);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(outcome.outcome, QStringLiteral("ESITO NEGATIVO"));
        EXPECT_EQ(flow.t.prompt.messages(), QStringList{retry});
        EXPECT_EQ(fake.received().size(), 1u);
        EXPECT_EQ(flow.details(), cp1252Lines({kNoDetails, kCheckHint}));
    }
}

// The number before each entry counts the entries listed, starting at 2, and is not the record's
// own number: record 3, alone in flow 4, is listed as 2.
TEST(FlowRecordList, TheRecordsOfOneFlowAreListedFromTwo)
{
    TestContext t;
    const double flowDay = testing_support::day("16/12/2024");
    const auto record = [&](int number, const char* kind, int flowNumber, double flowDate) {
        return testing_support::movement(number, "01/01/2024", "", [&](store::MovementRecord& m) {
            // Which fields appear depends on the kind. E shows KIWATT as the amount; R shows
            // LITRII as the penalty, KIWATT as the interest, and then the note.
            m.RecKind = kind;
            m.FlowOp = "I";
            m.LMOSTO = "2024";
            m.CODPAE = "03";
            m.KIWATT = 1234.5;
            m.LITRII = 12;
            m.ANNOTA = "pagato tardi";
            m.FlowNumber = flowNumber;
            m.FlowDate = flowDate;
        });
    };
    // A tenth of a day is 2 hours 24 minutes. Record 2, at +0.05 (1 hour 12 minutes), is within it
    // but is not an exact match; records 4 and 6, at +1 and -0.2, are outside it both ways. Record
    // 5 has neither flow number nor date, and asking for flow 0 does not bring it up.
    testing_support::writeRegister(t.ctx, "2024", "DER",
                                   {record(1, "E", 3, flowDay), record(2, "R", 3, flowDay + 0.05), record(3, "E", 4, flowDay),
                                    record(4, "E", 3, flowDay + 1), record(5, "E", 0, 0), record(6, "E", 3, flowDay - 0.2)});
    const QString e = QStringLiteral(" | 2024 03 I Riepilogo accisa | Importo 1.234,50");
    const QString r = QStringLiteral(" | 2024 03 I Ravvedimento | Importo sanzione 12,00| Importo interessi 1.234,50 | pagato tardi");
    const auto listed = [&](const char* year, int number, FlowDateMatch match) {
        return ListFlowRecords(t.ctx, QString::fromLatin1(year), flowDay, number, match).entries;
    };
    EXPECT_EQ(listed("2024", 3, FlowDateMatch::WithinTenthOfDay), (QStringList{"2" + e, "3" + r}));
    EXPECT_EQ(listed("2024", 3, FlowDateMatch::Exact), QStringList{"2" + e});
    EXPECT_EQ(listed("2024", 4, FlowDateMatch::WithinTenthOfDay), QStringList{"2" + e});
    EXPECT_TRUE(listed("2024", 0, FlowDateMatch::WithinTenthOfDay).isEmpty());
    EXPECT_TRUE(listed("2023", 3, FlowDateMatch::WithinTenthOfDay).isEmpty()); // no register that year
}

// Sending and fetching share one context and one service, in the order a flow screen needs: put
// with the C name first, then get with the J name.
TEST(FlowOutcome, ASignedFlowIsSentAndItsOutcomeFetchedFromTheSameService)
{
    // The first line names the file but has no record prefix, so the parser passes over it and it
    // does not appear in the details.
    const QByteArray outcome = lines({"ESITO DEL FILE ABCD1216.C03", kAccepted, " SRiga 3: importo arrotondato"});
    CustomsFake fake({{Reply::returns(QStringLiteral("File ricevuto con successo"))}, {Reply::attachment(signedP7m(outcome, false))}});
    SentFlow flow(fake);
    // SentFlow sets just the path, so the folder and the file are made here, before the sending
    // that has to read them.
    std::filesystem::create_directories(flow.t.ctx.SignedFlowPath.parent_path());
    testing_support::writeBytes(flow.t.ctx.SignedFlowPath, "signed flow");

    ASSERT_TRUE(SendSignedFile(flow.t.ctx));
    const FlowOutcome result = FetchOutcome(flow.t.ctx, std::chrono::milliseconds(0));

    EXPECT_EQ(result.outcome, QStringLiteral("ESITO POSITIVO"));
    EXPECT_EQ(result.details,
              (accepted() + QStringList{QStringLiteral("ACCETTATO CON SEGNALAZIONI: Riga 3: importo arrotondato")}).join(u'\n'));
    // The one message comes from the sending; a fetch that succeeds at the first attempt adds
    // none.
    EXPECT_EQ(flow.t.prompt.messages(), QStringList{QStringLiteral("risposta del webservice: File ricevuto con successo")});
    const auto received = fake.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].operation, QStringLiteral("put"));
    EXPECT_EQ(received[0].params.value("fileMsg_Nome"), QStringLiteral("ABCD1216.C03.p7m"));
    EXPECT_EQ(received[1].operation, QStringLiteral("get"));
    EXPECT_EQ(received[1].params.value("fileName"), QStringLiteral("ABCD1216.J03.p7m"));
}
