/*
 * Runs HttpsGet against local servers and checks that a complete, verified answer arrives
 * unchanged, while the faulty ones give ok false and an empty body. The fixture writes data.bin
 * before each test; the test then starts servers over that folder and builds each request from the
 * server it addresses, so URL and authority file belong together. Servers are locals of the test
 * body and are gone before the fixture removes its members.
 */
#include "updater/HttpsDownload.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::LocalHttpServer;
using testing_support::TempDir;
using updater::DownloadRequest;
using updater::DownloadResult;
using updater::HttpsGet;

LocalHttpServer::Options tls()
{
    LocalHttpServer::Options options;
    options.tls = true;
    return options;
}

// The defaults leave room for a local server: 3 s to connect, 5 s in all and 1 MiB. Cases that
// need a tighter limit change the returned request.
DownloadRequest requestFor(const LocalHttpServer& server, const QString& path, qint64 maxBytes = 1024 * 1024)
{
    DownloadRequest request;
    request.url = server.url(path);
    request.caFile = server.caFile();
    request.maxBytes = maxBytes;
    request.connectTimeoutMs = 3000;
    request.totalTimeoutMs = 5000;
    return request;
}

class HttpsDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The explicit length of 15 keeps the leading zero byte, which would otherwise end the
        // string at once. The line ends and 0xff would reveal a text conversion on the way.
        data = std::string("\x00\x0d\x0a\xff\x1a binario\r\n", 15);
        testing_support::writeBytes(served / "data.bin", data);
    }

    TempDir served;
    std::string data;
};

TEST_F(HttpsDownloadTest, AVerifiedServerGivesTheBodyByteForByteAndAcceptsAnything)
{
    const LocalHttpServer server(served.path(), tls());
    const DownloadResult file = HttpsGet(requestFor(server, QStringLiteral("/data.bin")));
    ASSERT_TRUE(file.ok) << file.error.toStdString();
    EXPECT_EQ(file.body.toStdString(), data);

    // This path answers with the request's own Accept header as the body.
    const DownloadResult accept = HttpsGet(requestFor(server, QStringLiteral("/echo-header/Accept")));
    EXPECT_EQ(accept.body, QByteArray("text/html, */*"));
}

TEST_F(HttpsDownloadTest, EveryUnsafeOrIncompleteAnswerFailsWithoutABody)
{
    const LocalHttpServer server(served.path(), tls());
    LocalHttpServer::Options otherName = tls();
    // The request still carries this server's own caFile, so the name is what fails.
    otherName.certificateNames = {QStringLiteral("DNS:aggiornamenti.example")};
    const LocalHttpServer wrongHost(served.path(), otherName);
    const LocalHttpServer plain(served.path());
    LocalHttpServer::Options slow = tls();
    // 3 s is beyond the 1 s that hurried allows but within the usual 5 s, so the shortened limit
    // is what ends the request.
    slow.delaySeconds = 3;
    const LocalHttpServer late(served.path(), slow);

    struct Case {
        const char* name;
        DownloadRequest request;
        const char* errorHas;
    };
    DownloadRequest untrusted = requestFor(server, QStringLiteral("/data.bin"));
    untrusted.caFile.clear();
    DownloadRequest hurried = requestFor(late, QStringLiteral("/data.bin"));
    hurried.totalTimeoutMs = 1000;
    DownloadRequest unsized = requestFor(server, QStringLiteral("/data.bin"));
    // Zero has to be refused as a missing limit, not taken as unlimited.
    unsized.maxBytes = 0;
    // data.bin has 15 bytes, one more than the 14 allowed. With a limit of 10 the error must still
    // name the 404, not the size of the error page. "imeout" matches a capital or small t.
    const Case cases[] = {
        {"certificate of an unknown authority", untrusted, "SSL"},
        {"certificate for another host", requestFor(wrongHost, QStringLiteral("/data.bin")), "SSL"},
        {"plain http", requestFor(plain, QStringLiteral("/data.bin")), "https"},
        {"redirect not followed", requestFor(server, QStringLiteral("/redirect-to/data.bin")), "HTTP 302"},
        {"missing file", requestFor(server, QStringLiteral("/manca.bin")), "HTTP 404"},
        {"missing file, error page longer than the file asked for", requestFor(server, QStringLiteral("/manca.bin"), 10),
         "HTTP 404"},
        {"longer than allowed, declared", requestFor(server, QStringLiteral("/data.bin"), 14), "14 byte"},
        {"longer than allowed, streamed", requestFor(server, QStringLiteral("/stream/300000"), 100000), "100000 byte"},
        {"too slow", hurried, "imeout"},
        {"no size limit given", unsized, "dimensione"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadResult result = HttpsGet(c.request);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.body.isEmpty());
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.errorHas))) << result.error.toStdString();
    }
}

TEST_F(HttpsDownloadTest, ADownloadCutOffOnTheWayFails)
{
    // 200000 bytes stay under the 1 MiB limit, so the size cannot be what makes this fail.
    testing_support::writeBytes(served / "lungo.bin", std::string(200000, 'q'));
    LocalHttpServer::Options options = tls();
    options.truncatedPath = QStringLiteral("/lungo.bin");
    const LocalHttpServer server(served.path(), options);
    const DownloadResult result = HttpsGet(requestFor(server, QStringLiteral("/lungo.bin")));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.isEmpty());
}

} // namespace
