#include "CustomsFake.h"

#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

QString text(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// Each entry carries kind and text; the other keys are added just for the kinds that use them.
// Reply::status(503), for example, holds the text "503" and gains a numeric status of 503.
QJsonArray replies(const std::vector<CustomsFake::Reply>& list)
{
    QJsonArray array;
    for (const CustomsFake::Reply& reply : list) {
        QJsonObject object{{QStringLiteral("kind"), reply.kind}, {QStringLiteral("text"), reply.text}};
        if (reply.kind == u"status")
            object.insert(QStringLiteral("status"), reply.text.toInt());
        if (reply.kind == u"delay")
            object.insert(QStringLiteral("seconds"), reply.seconds);
        if (reply.kind == u"attachment") {
            // Base64 here merely carries raw bytes through JSON, whatever the reply. How the
            // server is to encode the attachment is told apart by "encoding".
            object.insert(QStringLiteral("data"), QString::fromLatin1(reply.data.toBase64()));
            object.insert(QStringLiteral("encoding"), reply.base64 ? QStringLiteral("base64") : QStringLiteral("binary"));
            object.insert(QStringLiteral("attachment_first"), reply.attachmentFirst);
        }
        array.append(object);
    }
    return array;
}

} // namespace

// The order matters: the CA must exist before it can sign, the extensions file before the signing
// reads it, and the script and record folder before the server is started with their paths.
CustomsFake::CustomsFake(const Script& script)
{
    const QString name = QStringLiteral("customs fake");
    const QString caKey = text(dir_ / "ca-key.pem");
    caFile_ = text(dir_ / "ca.pem");
    const QString key = text(dir_ / "server-key.pem");
    const QString request = text(dir_ / "server.csr");
    const QString cert = text(dir_ / "server.pem");
    const QString extensions = text(dir_ / "server.ext");
    // -nodes leaves the keys unencrypted, so neither openssl nor the server stops to ask for a
    // passphrase.
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // With -x509 the result is a self-signed certificate rather than a request. Two days are
    // enough, since a new one is made for each object.
    RunOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                   + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=QUERNALDO test CA"), QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"), caKey,
                                 QStringLiteral("-out"), caFile_},
               name);
    RunOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ecKey
                   + QStringList{QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"), key,
                                 QStringLiteral("-out"), request},
               name);
    // Clients match the host name against subjectAltName, so "localhost" must be there for the
    // address given by host(); the IP entry covers connections to 127.0.0.1. They go in a file
    // because signing a request does not copy its extensions by default.
    writeBytes(dir_ / "server.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    RunOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request, QStringLiteral("-CA"), caFile_,
                QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), cert},
               name);

    QJsonObject object{{QStringLiteral("put"), replies(script.put)}, {QStringLiteral("get"), replies(script.get)}};
    // Without required credentials the two keys are left out altogether, even if the script has a
    // user or password set.
    if (script.requireCredentials) {
        object.insert(QStringLiteral("user"), script.user);
        object.insert(QStringLiteral("password"), script.password);
    }
    writeBytes(dir_ / "script.json", QJsonDocument(object).toJson().toStdString());
    std::filesystem::create_directory(dir_ / "received");

    port_ = StartServerScript(process_,
                              {QStringLiteral(CUSTOMS_FAKE_SCRIPT), QStringLiteral("--script"), text(dir_ / "script.json"),
                               QStringLiteral("--record"), text(dir_ / "received"), QStringLiteral("--tls"), cert, key},
                              name);
}

CustomsFake::~CustomsFake()
{
    // Waiting lets the process end before its folder goes, and avoids destroying a QProcess that
    // is still running. The wait is limited to five seconds so that a stuck process cannot hang
    // the tests.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Reads the folder afresh at each call, so the result is a snapshot of the requests recorded so
// far, in file name order. A record that cannot be opened throws rather than being skipped, which
// would make a request count too low.
std::vector<CustomsFake::Received> CustomsFake::received() const
{
    std::vector<Received> all;
    const QDir folder(text(dir_ / "received"));
    for (const QString& file : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile source(folder.filePath(file));
        if (!source.open(QIODevice::ReadOnly))
            throw std::runtime_error("customs fake: unreadable record " + file.toStdString());
        const QJsonObject o = QJsonDocument::fromJson(source.readAll()).object();
        Received r;
        r.path = o.value(QStringLiteral("path")).toString();
        r.host = o.value(QStringLiteral("host")).toString();
        // A header not recorded as a string leaves the field null.
        if (o.value(QStringLiteral("soapaction")).isString())
            r.soapAction = o.value(QStringLiteral("soapaction")).toString();
        if (o.value(QStringLiteral("authorization")).isString())
            r.authorization = o.value(QStringLiteral("authorization")).toString();
        r.contentType = o.value(QStringLiteral("content_type")).toString();
        r.operation = o.value(QStringLiteral("operation")).toString();
        r.serviceNamespace = o.value(QStringLiteral("namespace")).toString();
        const QJsonObject params = o.value(QStringLiteral("params")).toObject();
        // The map sorts parameters by name, so their order in the request can be seen only in the
        // body.
        for (auto it = params.begin(); it != params.end(); ++it)
            r.params.insert(it.key(), it.value().toString());
        const QJsonObject types = o.value(QStringLiteral("types")).toObject();
        for (auto it = types.begin(); it != types.end(); ++it)
            r.types.insert(it.key(), it.value().toString());
        // The record holds the body in Base64, which keeps its exact bytes.
        r.body = QByteArray::fromBase64(o.value(QStringLiteral("body")).toString().toLatin1());
        all.push_back(r);
    }
    return all;
}

} // namespace testing_support

namespace testing_support {

// Binding to port 0 makes the kernel pick a free port, which getsockname then reports in network
// byte order. The socket is never put into listening state.
quint16 CustomsFake::closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // Closed before the check below, so the descriptor is released on the failing path too.
    if (fd >= 0)
        ::close(fd);
    // Zero stands for a failure of any of the three socket calls, since a bound socket has a
    // non-zero port.
    if (port == 0)
        throw std::runtime_error("no free port found");
    return port;
}

} // namespace testing_support
