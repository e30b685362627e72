/*
 * Runs the customs web service client against a fake server on the local machine, then tests its
 * message handling on fixed bytes. The calling tests script the fake's replies, build a `Brewery`
 * whose settings point at it, start the action and check the result, the messages in the prompt
 * and the requests the fake recorded. The fake has to exist first, because `Brewery` takes its
 * host, port and CA file. The `SoapReply` and `MultipartRelated` tests need no server: they hand
 * envelopes and multipart bodies straight to the parsing functions.
 */
#include "customs/CustomsWebService.h"

#include "CustomsFake.h"
#include "store/IoError.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>

using namespace customs;
using testing_support::CustomsFake;
using testing_support::TestContext;

namespace {

using Reply = CustomsFake::Reply;

const QString kConnectionError = QStringLiteral("Errore di connessione, verifica la disponibilità del sito delle dogane");
const QString kNamespace = QStringLiteral("http://servizi.example.it/telematico");

// Every byte value, and the sequences a careless encoder would change.
QByteArray signedBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    // The length is given because the literal holds a zero byte, where an append without it would
    // stop. The 15 bytes are the 14 written ones and the literal's closing zero, so the whole is
    // 271 bytes. Line ends, dashes and markup are there because a text conversion could alter
    // them.
    bytes.append("\r\n--\r\n\0\x1a<&>]]>", 15);
    return bytes;
}

// A brewery bound to the fake: its production and test hosts are the fake under two names.
struct Brewery {
    // Tests change single settings after this has run, so each starts from a set-up that works.
    // The user name holds no "-00", so no credentials are sent unless a test changes it.
    explicit Brewery(const CustomsFake& fake)
    {
        t.ctx.Installation.CustomsServiceProductionHost = fake.host();
        // Written differently from `fake.host()`, so the host recorded with a request tells which
        // of the two settings was used.
        t.ctx.Installation.CustomsServiceTestHost = QStringLiteral("127.0.0.1:%1").arg(fake.port());
        t.ctx.Installation.CustomsServiceNamespace = kNamespace;
        t.ctx.Installation.CaFile = fake.caFile();
        t.ctx.CompanyData.INDIR2 = "ABCDEF12G34H567I";
        t.ctx.CompanyData.CITTA2 = "Segreta.2024";
        t.ctx.CompanyData.CODUTE = "ABCD";
        t.ctx.SignedFlowPath = t.dir / "XFIRMA" / "ABCD1216.C03.p7m";
        std::filesystem::create_directories(t.dir / "XFIRMA");
        testing_support::writeBytes(t.ctx.SignedFlowPath, signedBytes().toStdString());
    }
    TestContext t;
};


} // namespace

TEST(CustomsWebService, PutCarriesTheSignedFileByteForByteWithItsName)
{
    // The script takes the replies to `put` first and those to `get` second; here no `get` is
    // made.
    CustomsFake fake({{Reply::returns(QStringLiteral("File ABCD1216.C03.p7m ricevuto con successo"))}, {}});
    Brewery b(fake);

    EXPECT_TRUE(SendSignedFile(b.t.ctx));

    EXPECT_EQ(b.t.prompt.messages(),
              QStringList{QStringLiteral("risposta del webservice: File ABCD1216.C03.p7m ricevuto con successo")});
    const auto received = fake.received();
    ASSERT_EQ(received.size(), 1u);
    const CustomsFake::Received& r = received.front();
    EXPECT_EQ(r.path, QLatin1String(kCustomsServicePath));
    EXPECT_EQ(r.soapAction, QStringLiteral("\"put\""));
    EXPECT_TRUE(r.contentType.startsWith(QStringLiteral("text/xml"))) << r.contentType.toStdString();
    EXPECT_EQ(r.operation, QStringLiteral("put"));
    EXPECT_EQ(r.serviceNamespace, kNamespace);
    EXPECT_EQ(r.params.keys(), (QStringList{"fileMsg_Content", "fileMsg_Nome"}));
    EXPECT_EQ(QByteArray::fromBase64(r.params.value("fileMsg_Content").toLatin1()), signedBytes());
    EXPECT_EQ(r.params.value("fileMsg_Nome"), QStringLiteral("ABCD1216.C03.p7m"));
    EXPECT_EQ(r.types.value("fileMsg_Content"), QStringLiteral("xsd:base64Binary"));
    EXPECT_EQ(r.types.value("fileMsg_Nome"), QStringLiteral("xsd:string"));
    EXPECT_TRUE(r.authorization.isNull()) << "credentials sent for a user name without -00";
}

// What counts is "-00" anywhere in the user name: "X-00" has it at the end, "-00ABC" at the start,
// "-01" not at all. The upload succeeds either way; only the Authorization header differs.
TEST(CustomsWebService, CredentialsGoOnlyForAUserNameHoldingDashZeroZero)
{
    const struct {
        const char* userName;
        bool sends;
    } cases[] = {
        {"ABCDEF12G34H567I-001", true},
        {"  ABCDEF12G34H567I-001  ", true}, // sent trimmed
        {"X-00", true},
        {"-00ABC", true},
        {"ABCDEF12G34H567I001", false},
        {"ABCDEF12G34H567I-01", false},
        {"ABCDEF12G34H567I_001", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userName);
        EXPECT_EQ(SendsCredentials(QString::fromLatin1(c.userName)), c.sends);

        CustomsFake fake({{Reply::returns(QStringLiteral("successo"))}, {}});
        Brewery b(fake);
        b.t.ctx.CompanyData.INDIR2 = c.userName;
        // Outer spaces, an inner colon and an accented letter: the header must carry the password
        // trimmed, colon included, and encoded as UTF-8 before base64.
        b.t.ctx.CompanyData.CITTA2.setQString(QStringLiteral(" pass:word è "));
        EXPECT_TRUE(SendSignedFile(b.t.ctx));
        const auto received = fake.received();
        ASSERT_EQ(received.size(), 1u);
        const QString expected = c.sends
            ? QStringLiteral("Basic ") + (QString::fromLatin1(c.userName).trimmed() + QStringLiteral(":pass:word è")).toUtf8().toBase64()
            : QString();
        EXPECT_EQ(received.front().authorization, expected);
        // In Qt a null string equals an empty one, so the comparison above would also accept an
        // empty header value; `isNull` tells the two apart.
        EXPECT_EQ(received.front().authorization.isNull(), !c.sends);
    }
}

TEST(CustomsWebService, AServiceThatWantsCredentialsGetsThemAndRefusesWrongOnes)
{
    // After the two reply lists come the switch that makes the fake want credentials and the pair
    // it accepts. The password is the one `Brewery` sets, so the first call needs only another
    // user name.
    CustomsFake::Script script{{Reply::returns(QStringLiteral("successo"))}, {}, true,
                               QStringLiteral("ABCDEF12G34H567I-001"), QStringLiteral("Segreta.2024")};
    CustomsFake fake(script);
    Brewery b(fake);
    b.t.ctx.CompanyData.INDIR2 = "ABCDEF12G34H567I-001";
    EXPECT_TRUE(SendSignedFile(b.t.ctx));

    b.t.prompt.clear();
    b.t.ctx.CompanyData.CITTA2 = "Sbagliata.2024";
    EXPECT_FALSE(SendSignedFile(b.t.ctx));
    EXPECT_EQ(b.t.prompt.messages(), (QStringList{kConnectionError, QStringLiteral("risposta del webservice: ERRORE")}));
}

// An upload counts as done when the reply holds "successo" in lower case with no letter directly
// before or after it. "insuccesso" and "successori" therefore fail, and "Invio:successo" passes
// because a colon is no letter. "insuccesso, poi successo" passes too, so the search has to go on
// after a first unfit match.
TEST(CustomsWebService, OnlyALowerCaseSuccessoOfItsOwnIsASuccess)
{
    const struct {
        const char* reply;
        bool sent;
    } cases[] = {
        {"successo", true},
        {"Il file e' stato trasmesso con successo.", true},
        {"invio con insuccesso", false},
        {"invio con insuccesso, poi successo", true},
        {"Invio:successo", true},
        {"esito: \xc3\xa0successo", false}, // an accented letter is a letter too
        {"successori", false},
        {"SUCCESSO", false},
        {"Successo", false},
        {"", false},
        {"File non accettato", false},
    };
    // The replies are queued once and given out in order, so the sending loop must go through
    // `cases` in the order used here.
    CustomsFake::Script script;
    for (const auto& c : cases)
        script.put.push_back(Reply::returns(QString::fromUtf8(c.reply)));
    CustomsFake fake(script);
    Brewery b(fake);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        b.t.prompt.clear();
        EXPECT_EQ(SendSignedFile(b.t.ctx), c.sent);
        EXPECT_EQ(b.t.prompt.messages(), QStringList{QStringLiteral("risposta del webservice: ") + QString::fromUtf8(c.reply)});
    }
}

// However the call fails, `SendSignedFile` returns false instead of throwing, and the user sees
// the same two messages in the same order.
TEST(CustomsWebService, AFailedCallShowsTheConnectionMessageAndCountsAsErrore)
{
    testing_support::TempDir elsewhere;
    struct Case {
        const char* name;
        Reply reply;
        std::function<void(Brewery&)> change;
    };
    // The fault text holds "successo" as a word of its own, so searching it would turn the fault
    // into a success. In the last three cases the fake would answer "successo" if the call reached
    // it and were accepted, so the failure has to come from the changed setting.
    const Case cases[] = {
        {"SOAP fault", Reply::fault(QStringLiteral("successo non raggiunto")), {}},
        {"connection dropped", Reply::drop(), {}},
        {"service unavailable", Reply::status(503), {}},
        {"nothing listening",
         Reply::returns(QStringLiteral("successo")),
         [](Brewery& b) { b.t.ctx.Installation.CustomsServiceTestHost = QStringLiteral("127.0.0.1:%1").arg(CustomsFake::closedPort()); }},
        {"certificate of an untrusted CA",
         Reply::returns(QStringLiteral("successo")),
         [](Brewery& b) { b.t.ctx.Installation.CaFile = QString(); }},
        {"no host configured",
         Reply::returns(QStringLiteral("successo")),
         [](Brewery& b) { b.t.ctx.Installation.CustomsServiceTestHost.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{c.reply}, {}});
        Brewery b(fake);
        b.t.ctx.CompanyData.INDIR2 = "ABCDEF12G34H567I-001"; // with credentials: they never show
        if (c.change)
            c.change(b);
        EXPECT_FALSE(SendSignedFile(b.t.ctx));
        EXPECT_EQ(b.t.prompt.messages(), (QStringList{kConnectionError, QStringLiteral("risposta del webservice: ERRORE")}));
    }
}

TEST(CustomsWebService, TheTestSwitchChoosesTheHostAndKeepsThePath)
{
    CustomsFake fake({{Reply::returns(QStringLiteral("successo"))}, {}});
    Brewery b(fake);
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production ? "production" : "test");
        b.t.ctx.UseProductionEndpoint = production;
        EXPECT_TRUE(SendSignedFile(b.t.ctx));
    }
    const auto received = fake.received();
    ASSERT_EQ(received.size(), 2u);
    // The loop starts with false, so the first request is the one for the test host.
    EXPECT_EQ(received[0].host, QStringLiteral("127.0.0.1:%1").arg(fake.port()));
    EXPECT_EQ(received[1].host, fake.host());
    EXPECT_EQ(received[0].path, received[1].path);
}

// Calls the client directly, because `SendSignedFile` would turn the error into messages and a
// false result.
TEST(CustomsWebService, AReplySlowerThanTheTimeOutFails)
{
    CustomsFake fake({{Reply::delayed(5, QStringLiteral("successo"))}, {}});
    Brewery b(fake);
    CustomsBinding binding = BindingFor(b.t.ctx);
    binding.totalTimeoutMs = 500;
    TelematicoFtpWsBindingImpl client(b.t.http, binding);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(client.put("x", QStringLiteral("ABCD1216.C03.p7m")), CustomsCallError);
    EXPECT_LT(clock.elapsed(), 3000);
}

// Unlike a failed call, a signed file that cannot be read is not reported as ERRORE: the `IoError`
// reaches the caller, with nothing shown and nothing sent.
TEST(CustomsWebService, AMissingSignedFileEndsTheActionWithoutACall)
{
    CustomsFake fake({{Reply::returns(QStringLiteral("successo"))}, {}});
    Brewery b(fake);
    std::filesystem::remove(b.t.ctx.SignedFlowPath);
    EXPECT_THROW(SendSignedFile(b.t.ctx), store::IoError);
    EXPECT_TRUE(b.t.prompt.messages().isEmpty());
    EXPECT_TRUE(fake.received().empty());
}

// `get` saves an attached file under a fixed name in the work folder. The same bytes must come out
// whether the part is raw or base64, and whether it stands before or after the envelope. Without
// an attachment the reply's text is returned and no file appears.
TEST(CustomsWebService, GetStoresTheAttachmentByteForByteInTheWorkFolder)
{
    const QByteArray outcome = signedBytes();
    const struct {
        const char* name;
        Reply reply;
    } cases[] = {
        {"binary, after the envelope", Reply::attachment(outcome)},
        {"base64, after the envelope", Reply::attachment(outcome, true)},
        {"binary, before the envelope", Reply::attachment(outcome, false, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CustomsFake fake({{}, {c.reply}});
        Brewery b(fake);
        GetTelematicoFtpWsBindingImpl(b.t.ctx)->get(QStringLiteral("ABCD1216.J03.p7m"));
        EXPECT_EQ(QByteArray::fromStdString(testing_support::readBytes(b.t.ctx.TempFolder / kOutcomeAttachmentFile)), outcome);
        const auto received = fake.received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received.front().soapAction, QStringLiteral("\"get\""));
        EXPECT_EQ(received.front().operation, QStringLiteral("get"));
        EXPECT_EQ(received.front().params.value("fileName"), QStringLiteral("ABCD1216.J03.p7m"));
    }

    CustomsFake plain({{}, {Reply::returns(QStringLiteral("nessun file"))}});
    Brewery b(plain);
    EXPECT_EQ(GetTelematicoFtpWsBindingImpl(b.t.ctx)->get(QStringLiteral("ABCD1216.J03.p7m")), QStringLiteral("nessun file"));
    EXPECT_FALSE(std::filesystem::exists(b.t.ctx.TempFolder / kOutcomeAttachmentFile));
}

// The result is the first child of the operation element in the body, whatever the two are called.
// An operation element without children gives an empty text, not an error, while a fault or an
// unreadable envelope throws `CustomsCallError`.
TEST(SoapReply, TheResultIsReadFromTheEnvelopeAndAFaultOrABrokenReplyIsAnError)
{
    const QByteArray head = "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">";
    // In the by-reference row "id1" comes first and holds "no", so the id has to be matched;
    // taking the first candidate would give the wrong text.
    const struct {
        const char* name;
        QByteArray envelope;
        const char* result; // nullptr: an error
        const char* errorHolds;
    } cases[] = {
        {"inline return", head + "<e:Body><n:putResponse xmlns:n=\"urn:x\"><r>ok &amp; successo</r></n:putResponse></e:Body></e:Envelope>",
         "ok & successo", nullptr},
        {"after a header", head + "<e:Header><h>1</h></e:Header><e:Body><p><r>successo</r></p></e:Body></e:Envelope>",
         "successo", nullptr},
        {"by reference", head + "<e:Body><p><r href=\"#id0\"/></p><m id=\"id1\">no</m><m id=\"id0\">successo</m></e:Body></e:Envelope>",
         "successo", nullptr},
        {"nothing returned", head + "<e:Body><p/></e:Body></e:Envelope>", "", nullptr},
        {"fault", head + "<e:Body><e:Fault><faultcode>e:Server</faultcode><faultstring>successo? no</faultstring></e:Fault></e:Body></e:Envelope>",
         nullptr, "successo? no"},
        {"cut short", head + "<e:Body><p><r>successo</r></p>", nullptr, "non leggibile"},
        {"not XML", "<html>successo</html", nullptr, "non leggibile"},
        {"no envelope", "<p><r>successo</r></p>", nullptr, "non leggibile"},
        {"no body", head + "<e:Header/></e:Envelope>", nullptr, "non leggibile"},
        {"dangling reference", head + "<e:Body><p><r href=\"#id9\"/></p></e:Body></e:Envelope>", nullptr, "id9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.result) {
            EXPECT_EQ(ReadSoapResult(c.envelope), QString::fromUtf8(c.result));
        } else {
            // EXPECT_THROW cannot look into the error, and its text matters here: the fault's own
            // words, "non leggibile", or the id that was not found.
            try {
                ReadSoapResult(c.envelope);
                ADD_FAILURE() << "no error";
            } catch (const CustomsCallError& error) {
                EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.errorHolds))) << error.text().toStdString();
            }
        }
    }
}

TEST(SoapReply, TheRequestEnvelopeEscapesItsValuesAndNamesTheOperationInItsNamespace)
{
    const QByteArray envelope = BuildSoapRequest(kNamespace, QStringLiteral("get"),
                                                 {{QStringLiteral("fileName"), QStringLiteral("A<&>\"'è")}});
    // Read back as a reply would be: the operation element's first child is the value.
    EXPECT_EQ(ReadSoapResult(envelope), QStringLiteral("A<&>\"'è"));
    EXPECT_TRUE(envelope.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << envelope.toStdString();
    QXmlStreamReader xml(envelope);
    QStringList path;
    // Nothing is skipped, so each call goes one level deeper: Envelope, Body, then the operation.
    // A fourth call still reads the parameter's element, but the size check ends the loop before
    // it is added.
    while (xml.readNextStartElement() && path.size() < 3)
        path.append(xml.namespaceUri().toString() + u'|' + xml.name().toString());
    EXPECT_EQ(path, (QStringList{"http://schemas.xmlsoap.org/soap/envelope/|Envelope",
                                 "http://schemas.xmlsoap.org/soap/envelope/|Body", kNamespace + "|get"}));
}

TEST(MultipartRelated, TheRootAndTheFirstAttachmentAreTakenApartExactly)
{
    const QByteArray root = "<Envelope/>";
    // Data that resembles delimiters: a line starting with "-- b", and "--bound" broken off by a
    // zero byte. The last 2 of the 26 bytes are a line end belonging to the data, so the splitter
    // may remove only the one that `body` adds after the part.
    const QByteArray data("a\r\n-- b\r\n--bound\0ary-ish\r\n", 26);
    const QByteArray partRoot = "Content-Type: text/xml\r\nContent-ID: <r@x>\r\n\r\n" + root;
    const QByteArray partData = "Content-Type: application/octet-stream\r\nContent-ID: <d@x>\r\n\r\n" + data;
    const QByteArray partBase64 = "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + data.toBase64().insert(8, "\r\n") + "\r\n";
    // The line end after each part belongs to the delimiter that follows, not to the part. An
    // empty `end` gives a body without its closing delimiter.
    const auto body = [](std::initializer_list<QByteArray> parts, const QByteArray& end = "--boundary--\r\n") {
        QByteArray b = "preamble\r\n";
        for (const QByteArray& p : parts)
            b += "--boundary\r\n" + p + "\r\n";
        return b + end;
    };
    const QByteArray type = "multipart/related; type=\"text/xml\"; boundary=\"boundary\"";
    // Mixed case, a boundary without quotes, and a `start` that names the root by its Content-ID,
    // so that the root may come second.
    const QByteArray typeWithStart = "Multipart/Related; boundary=boundary; start=\"<r@x>\"; type=text/xml";

    // Where no `start` is given, the first part is the root. `sliced(10)` cuts off "preamble" and
    // its line end, 8 + 2 bytes, so that body begins directly with a delimiter.
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray body;
        QByteArray root;
        std::optional<QByteArray> attachment;
    } cases[] = {
        {"root first", type, body({partRoot, partData}), root, data},
        {"root named by start", typeWithStart, body({partData, partRoot}), root, data},
        {"base64 attachment", type, body({partRoot, partBase64}), root, data},
        {"root alone", type, body({partRoot}), root, std::nullopt},
        {"no preamble", type, body({partRoot, partData}).sliced(10), root, data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RelatedParts parts = SplitMultipartRelated(c.contentType, c.body);
        EXPECT_EQ(parts.root, c.root);
        EXPECT_EQ(parts.attachment, c.attachment);
    }

    // Each of these leaves the limits or the role of the parts unknown, so an error is wanted and
    // not a guess at the content.
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray body;
    } broken[] = {
        {"no boundary", "multipart/related", body({partRoot, partData})},
        {"closing delimiter missing", type, body({partRoot, partData}, "")},
        {"other boundary", "multipart/related; boundary=other", body({partRoot, partData})},
        {"start names no part", "multipart/related; boundary=boundary; start=\"<z@x>\"", body({partRoot, partData})},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SplitMultipartRelated(c.contentType, c.body), CustomsCallError);
    }
}
