/*
 * Checks CurlHttpClient against servers started on the local machine, and DesktopLauncher against
 * real programs. The fixture writes a few files into a temporary folder, each test starts a
 * LocalHttpServer or a SilentListener with the options it needs, and the answer's ok flag, status,
 * body and error text are checked together. Status 0 stands for a request that got no HTTP answer,
 * and a failure comes with an error text. The elapsed-time limits are chosen so that only the
 * mechanism under test can explain a quick return.
 */
#include "platform/CurlHttpClient.h"
#include "platform/DesktopLauncher.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "SilentListener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using platform::CurlHttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using testing_support::LocalHttpServer;
using testing_support::SilentListener;
using testing_support::TempDir;

// The defaults keep a hung server from blocking the run for more than five seconds; the time-out
// tests overwrite one or both values.
HttpRequest requestFor(const QString& url)
{
    HttpRequest request;
    request.url = url;
    request.connectTimeoutMs = 3000;
    request.totalTimeoutMs = 5000;
    return request;
}

// Passes the length explicitly. The test data starts with a zero byte, so a conversion from a C
// string would give an empty array.
QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder and client.
// Within a test the one client serves all the cases in turn, so settings left over from an earlier
// request would show up in a later one.
class CurlHttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = testing_support::fromHex("00 0d 0a ff 1a 80 7f 0a");
        // 307200 bytes, enough for the body to arrive in many pieces. The product alone would
        // repeat every 256 bytes; adding i / 251 shifts the pattern, so neighbouring stretches
        // differ and a lost or swapped piece is noticed. For i = 251 the value is 1987669 + 1,
        // whose low byte is 86.
        big.resize(300 * 1024);
        for (std::size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>((i * 7919u + i / 251u) & 0xffu);
        testing_support::writeBytes(served / "data.bin", data);
        testing_support::writeBytes(served / "empty.bin", "");
        testing_support::writeBytes(served / "big.bin", big);
    }

    QString servedFile(const char* name) const { return QString::fromStdString((served / name).string()); }

    TempDir served;
    std::string data;
    std::string big;
    CurlHttpClient client;
};

TEST_F(CurlHttpClientTest, A200AnswerGivesTheBodyByteForByte)
{
    LocalHttpServer server(served.path());
    struct Case {
        const char* name;
        QString url;
        std::string expected;
    };
    // Overwrites the first four characters, "http", because URL schemes are case-insensitive and
    // the client's own scheme check must accept capitals too.
    const QString upperScheme = server.url("/data.bin").replace(0, 4, QStringLiteral("HTTP"));
    const Case cases[] = {
        {"binary", server.url("/data.bin"), data},
        {"empty", server.url("/empty.bin"), ""},
        {"several hundred KiB", server.url("/big.bin"), big},
        {"scheme in capitals", upperScheme, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpResponse response = client.get(requestFor(c.url));
        EXPECT_TRUE(response.ok) << response.error.toStdString();
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, bytes(c.expected));
        EXPECT_TRUE(response.error.isEmpty());
    }
}

TEST_F(CurlHttpClientTest, AnyStatusButTwoHundredFailsAndRedirectsAreNotFollowed)
{
    struct Case {
        const char* path;
        int forcedStatus;
        long expected;
    };
    // A forced status of 0 leaves the server's own answer in place. The 201 row shows that being
    // in the success range is not enough: only 200 counts as ok.
    const Case cases[] = {
        {"/missing.bin", 0, 404},
        {"/redirect-to/data.bin", 0, 302},
        {"/data.bin", 201, 201},
        {"/data.bin", 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " status " + std::to_string(c.expected));
        LocalHttpServer::Options options;
        options.forcedStatus = c.forcedStatus;
        // The options are given at construction, so each row needs a server of its own.
        LocalHttpServer server(served.path(), options);
        const HttpResponse response = client.get(requestFor(server.url(QString::fromLatin1(c.path))));
        EXPECT_FALSE(response.ok);
        // The status is reported even when ok is false, and the error text must contain the
        // number, so a caller can tell a 404 from a 500.
        EXPECT_EQ(response.status, c.expected);
        EXPECT_NE(response.body, bytes(data)); // the redirect's target was not fetched
        EXPECT_TRUE(response.error.contains(QString::number(c.expected))) << response.error.toStdString();
    }
}

TEST_F(CurlHttpClientTest, ARefusedConnectionFailsAtOnce)
{
    SilentListener listener;
    // Opening a listener and closing it again yields a port number on which a connection is
    // refused.
    const quint16 port = listener.port();
    ASSERT_NE(port, 0);
    listener.close(); // nothing answers on that port any more
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = client.get(requestFor(QStringLiteral("http://127.0.0.1:%1/data.bin").arg(port)));
    // Two seconds is below the three-second connect time-out of requestFor, so the failure has to
    // come from the refusal and not from waiting.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(CurlHttpClientTest, TheConnectTimeOutCoversAHandshakeThatNeverComes)
{
    // Connected, but nobody ever speaks TLS.
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    HttpRequest request = requestFor(QStringLiteral("https://127.0.0.1:%1/").arg(silent.port()));
    // With 300 ms to connect and 10 s in total, returning within 2.5 s proves that the connect
    // limit also covers the TLS handshake and not just the TCP connection, which succeeds here.
    request.connectTimeoutMs = 300;
    request.totalTimeoutMs = 10000;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = client.get(request);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.status, 0);
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(CurlHttpClientTest, TheTotalTimeOutStopsASlowServer)
{
    LocalHttpServer::Options options;
    options.delaySeconds = 3;
    LocalHttpServer server(served.path(), options);
    HttpRequest request = requestFor(server.url("/data.bin"));
    // The server waits 3 s before answering and the check allows 2.5 s, so a client that ignored
    // its 500 ms limit and waited for the answer would fail.
    request.totalTimeoutMs = 500;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = client.get(request);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_FALSE(response.error.isEmpty());
}

TEST_F(CurlHttpClientTest, HttpsSucceedsWithTheServersCertificateTrusted)
{
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(served.path(), options);
    ASSERT_TRUE(server.baseUrl().startsWith(QStringLiteral("https://")));
    HttpRequest request = requestFor(server.url("/data.bin"));
    // The server's certificate is not known to the system, as the next test shows, so the request
    // succeeds only because this file is handed over.
    request.caFile = server.caFile();
    const HttpResponse response = client.get(request);
    EXPECT_TRUE(response.ok) << response.error.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, bytes(data));
}

TEST_F(CurlHttpClientTest, HttpsFailsUnlessTheCertificateIsTrustedForThatHostName)
{
    LocalHttpServer::Options tls;
    tls.tls = true;
    LocalHttpServer server(served.path(), tls);
    // A second server with the same options but a certificate of its own; its file must not vouch
    // for the first server.
    LocalHttpServer other(served.path(), tls);
    LocalHttpServer::Options wrongName = tls;
    wrongName.certificateNames = {QStringLiteral("DNS:elsewhere.invalid")};
    LocalHttpServer misnamed(served.path(), wrongName);

    struct Case {
        const char* name;
        // A reference, so the servers must be declared before the table and outlive it.
        const LocalHttpServer& target;
        QString caFile;
    };
    // Each row breaks one condition. In the last one the certificate itself is accepted through
    // caFile and only the host name differs, so it fails on the name check alone.
    const Case cases[] = {
        {"system trust store only", server, QString()},
        {"another server's certificate trusted", server, other.caFile()},
        {"trust file missing", server, servedFile("no-such-ca.pem")},
        {"trusted certificate for another name", misnamed, misnamed.caFile()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestFor(c.target.url("/data.bin"));
        request.caFile = c.caFile;
        const HttpResponse response = client.get(request);
        EXPECT_FALSE(response.ok);
        // Status 0 shows that the exchange ended in the handshake, before any HTTP answer.
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_FALSE(response.error.isEmpty());
    }
}

TEST_F(CurlHttpClientTest, AnAnswerLongerThanTheLimitFails)
{
    LocalHttpServer server(served.path());
    const qint64 size = static_cast<qint64>(big.size());
    // This path sends the given number of bytes without declaring the length, so the limit can
    // only be enforced by counting what arrives.
    const QString streamed = QStringLiteral("/stream/%1").arg(size);
    struct Case {
        const char* name;
        QString path;
        qint64 limit;
        bool ok;
    };
    // The limit is inclusive: with a body of 307200 bytes, a limit of 307200 passes and 307199
    // fails, whether or not the length was announced.
    const Case cases[] = {
        {"declared length one over", QStringLiteral("/big.bin"), size - 1, false},
        {"declared length at the limit", QStringLiteral("/big.bin"), size, true},
        {"undeclared length one over", streamed, size - 1, false},
        {"undeclared length at the limit", streamed, size, true},
        {"undeclared length, tiny limit", streamed, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestFor(server.url(c.path));
        request.maxBodyBytes = c.limit;
        const HttpResponse response = client.get(request);
        EXPECT_EQ(response.ok, c.ok) << response.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(response.body.size(), size);
        } else {
            // What arrived before the limit was hit is dropped, so a cut-off body cannot be taken
            // for a whole one.
            EXPECT_TRUE(response.body.isEmpty());
            EXPECT_FALSE(response.error.isEmpty());
        }
    }
}

TEST_F(CurlHttpClientTest, RequestsItWillNotMakeFailWithoutConnecting)
{
    // Listens where the URLs with a host point, so an attempt to connect would be noticed even
    // though the request fails anyway.
    SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(listener.port());
    struct Case {
        const char* name;
        QString url;
        QByteArray headerName;
        QByteArray headerValue;
    };
    // The httpx row would pass a check that looked only for the letters "http" at the start. The
    // last two rows would add a header line of their own if name and value were copied into the
    // request unchecked.
    const Case cases[] = {
        {"local file", QStringLiteral("file:///etc/passwd"), {}, {}},
        {"ftp", QStringLiteral("ftp://%1/data.bin").arg(hostPort), {}, {}},
        {"gopher", QStringLiteral("gopher://%1/").arg(hostPort), {}, {}},
        {"dict", QStringLiteral("dict://%1/d:word").arg(hostPort), {}, {}},
        {"telnet", QStringLiteral("telnet://%1").arg(hostPort), {}, {}},
        {"no scheme", hostPort + QStringLiteral("/data.bin"), {}, {}},
        {"scheme only as a prefix", QStringLiteral("httpx://%1/").arg(hostPort), {}, {}},
        {"line break in a header value", QStringLiteral("http://%1/").arg(hostPort), "X-Key", "a\r\nX-Injected: 1"},
        {"colon in a header name", QStringLiteral("http://%1/").arg(hostPort), "X-Key: a\r\nX", "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestFor(c.url);
        request.totalTimeoutMs = 1000;
        if (!c.headerName.isEmpty())
            request.headers.append({c.headerName, c.headerValue});
        const HttpResponse response = client.get(request);
        EXPECT_FALSE(response.ok);
        // Status 0 and an error text are required for refused requests too, so callers handle them
        // like any other failure to get an answer.
        EXPECT_EQ(response.status, 0);
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_FALSE(response.error.isEmpty());
        EXPECT_FALSE(listener.connectionArrived(100)) << "a connection was made";
    }
}

TEST_F(CurlHttpClientTest, RequestHeadersReachTheServer)
{
    LocalHttpServer server(served.path());
    struct Case {
        QByteArray name;
        QByteArray value;
    };
    // The empty value is a special case: libcurl drops a header written as a name and a bare
    // colon, and needs a different form to send one without a value.
    const Case cases[] = {
        {"X-Quernaldo-Key", "abc 123"},
        {"Accept", "application/xml"},   // replaces libcurl's own
        {"X-Empty", ""},
    };
    HttpRequest request;
    // All three headers travel with every request; the loop below changes only the URL, which
    // names the header to be echoed.
    for (const Case& c : cases)
        request.headers.append({c.name, c.value});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        request.url = server.url(QStringLiteral("/echo-header/") + QString::fromLatin1(c.name));
        const HttpResponse response = client.get(request);
        // The echo path answers 404 for a header it did not receive, so for X-Empty it is this
        // check, and not the empty body, that proves the header arrived.
        EXPECT_TRUE(response.ok) << response.error.toStdString();
        EXPECT_EQ(response.body, c.value);
    }
}

TEST_F(CurlHttpClientTest, APostDeliversItsBodyByteForByteWithItsContentType)
{
    LocalHttpServer::Options options;
    options.tls = true;
    LocalHttpServer server(served.path(), options);
    struct Case {
        const char* name;
        std::string body;
        QByteArray contentType;
    };
    // The empty body must still go out as a POST with its content type, and the large one must
    // survive being sent in several pieces.
    const Case cases[] = {
        {"binary", data, "application/octet-stream"},
        {"empty", "", "text/plain"},
        {"several hundred KiB", big, "text/xml; charset=utf-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestFor(server.url("/echo-body"));
        request.caFile = server.caFile();
        const HttpResponse response = client.post(request, c.contentType, bytes(c.body));
        EXPECT_TRUE(response.ok) << response.error.toStdString();
        EXPECT_EQ(response.body, bytes(c.body));
        EXPECT_EQ(response.contentType, c.contentType); // the server answers with the type it was sent
    }
}

TEST_F(CurlHttpClientTest, APostKeepsTheGuaranteesOfAGet)
{
    LocalHttpServer::Options tls;
    tls.tls = true;
    LocalHttpServer server(served.path(), tls);
    LocalHttpServer other(served.path(), tls);
    LocalHttpServer::Options slowOptions = tls;
    slowOptions.delaySeconds = 3;
    LocalHttpServer slow(served.path(), slowOptions);
    struct Case {
        const char* name;
        const LocalHttpServer& target;
        const char* path;
        QString caFile;
        qint64 limit;
        long status;
    };
    // The data is 8 bytes long, so the row with size - 1 allows 7 and the echoed answer is one
    // byte too long. The other rows allow 1024, which leaves the size limit out of play.
    const qint64 size = static_cast<qint64>(data.size());
    // The expected status tells how far each request got: 0 when the handshake or the wait fails,
    // 200 when the answer had begun before the limit stopped it, 302 when the redirect itself is
    // the answer.
    const Case cases[] = {
        {"untrusted certificate", server, "/echo-body", other.caFile(), 1024, 0},
        {"system trust store only", server, "/echo-body", QString(), 1024, 0},
        {"slower than the total time-out", slow, "/echo-body", slow.caFile(), 1024, 0},
        {"answer over the size limit", server, "/echo-body", server.caFile(), size - 1, 200},
        {"redirect not followed", server, "/redirect-to/data.bin", server.caFile(), 1024, 302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = requestFor(c.target.url(QString::fromLatin1(c.path)));
        request.caFile = c.caFile;
        // One second against the slow server's three; the check of 2.5 s below lies between the
        // two.
        request.totalTimeoutMs = 1000;
        request.maxBodyBytes = c.limit;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = client.post(request, "application/octet-stream", bytes(data));
        EXPECT_LT(clock.elapsed(), 2500);
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.status, c.status);
        // The echo path would return exactly these bytes, so a body equal to them would mean that
        // a failed request still handed over its answer.
        EXPECT_NE(response.body, bytes(data));
        EXPECT_FALSE(response.error.isEmpty());
    }
}

TEST_F(CurlHttpClientTest, CredentialsGoAsBasicAuthenticationOverHttpsOnly)
{
    LocalHttpServer::Options tls;
    tls.tls = true;
    LocalHttpServer secure(served.path(), tls);
    // The password holds a colon, a space and a non-ASCII letter. Basic authentication splits at
    // the first colon, so a colon is allowed in the password, and the accented letter must be
    // encoded as UTF-8 to match.
    const QByteArray expected = "Basic " + QByteArray("UTENTE-001:pa:ss è").toBase64();
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "post" : "get");
        HttpRequest request = requestFor(secure.url("/echo-header/Authorization"));
        request.caFile = secure.caFile();
        request.userName = QStringLiteral("UTENTE-001");
        request.password = QStringLiteral("pa:ss è");
        HttpResponse response = post ? client.post(request, "text/plain", "x") : client.get(request);
        EXPECT_TRUE(response.ok) << response.error.toStdString();
        EXPECT_EQ(response.body, expected);

        // The same client sends the request again without a login; a 404 from the echo path proves
        // that the earlier credentials were not kept.
        request.userName.clear();
        request.password.clear();
        response = post ? client.post(request, "text/plain", "x") : client.get(request);
        EXPECT_EQ(response.status, 404) << "no Authorization header without credentials";
    }

    SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    // Points at a bare listener, so a connection would be noticed before any header is sent. The
    // request must be refused for its http scheme alone.
    HttpRequest plain = requestFor(QStringLiteral("http://127.0.0.1:%1/echo-header/Authorization").arg(listener.port()));
    plain.userName = QStringLiteral("UTENTE-001");
    plain.password = QStringLiteral("segreta");
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "plain post" : "plain get");
        const HttpResponse response = post ? client.post(plain, "text/plain", "x") : client.get(plain);
        EXPECT_FALSE(response.ok);
        EXPECT_EQ(response.status, 0);
        // Error texts may end up on screen or in a log, so the password must not appear in them.
        EXPECT_FALSE(response.error.contains(QStringLiteral("segreta")));
        EXPECT_FALSE(listener.connectionArrived(100)) << "credentials were about to travel in clear";
    }
}

TEST(DesktopLauncherTest, RefusesAProgramThatIsNotAnAbsolutePathToAnExecutableFile)
{
    TempDir dir;
    testing_support::writeBytes(dir / "script.sh", "#!/bin/sh\nexit 0\n");  // not executable
    const QString notExecutable = QString::fromStdString((dir / "script.sh").string());
    platform::DesktopLauncher launcher;
    // Each path fails for a different reason. The relative one leads to a program that exists, so
    // only the rule on absolute paths can refuse it; a folder normally carries execute permission,
    // so a permission check alone would let it through.
    const QString cases[] = {
        QString(),
        QStringLiteral("true"),                            // found on the PATH if it were allowed
        QDir::current().relativeFilePath(QStringLiteral("/bin/true")),  // exists, but relative
        QStringLiteral("/no/such/program"),
        QStringLiteral("/usr/bin"),                        // a folder
        notExecutable,
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(launcher.startProgram(path, {}));
    }
}

TEST(DesktopLauncherTest, StartsAProgramWithItsArgumentsPassedUntouched)
{
    TempDir dir;
    // Characters a shell would act on: the program must receive them as they are.
    const auto marker = dir / "marker; echo x > y $(HOME) *";
    platform::DesktopLauncher launcher;
    // An ASSERT, because without a started program the loop below would wait its full five seconds
    // for nothing.
    ASSERT_TRUE(launcher.startProgram(QStringLiteral("/usr/bin/touch"), {QString::fromStdString(marker.string())}));
    QElapsedTimer clock;
    clock.start();
    // Starting a program does not wait for it to finish, so the file is looked for every 20 ms
    // until it appears or five seconds have passed.
    while (!std::filesystem::exists(marker) && clock.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(dir / "y"));
    EXPECT_TRUE(launcher.startProgram(QStringLiteral("/bin/true"), {}));
}

} // namespace
