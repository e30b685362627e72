#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {
class HttpClient;
} // namespace platform

namespace store {
class Context;
} // namespace store

namespace customs {

// The customs agency's web service for telematic files (SOAP 1.1 over HTTPS, remote-procedure
// style). The program calls two of its operations: `put` sends a signed flow file and `get`
// fetches the outcome file of a flow, which comes back as an attachment of the reply.

// The path of the service on its production and its test host.
inline constexpr const char* kCustomsServicePath = "/TelematicoFtpEjbHttpRouter/TelematicoFtpWsBindingImplService";

// The file in the work folder where the attachment of a `get` reply is kept.
inline constexpr const char* kOutcomeAttachmentFile = "ALLEGATO_ESITO.BIN";

// A call that did not bring a reply: no connection, a refused certificate, a time-out, an HTTP
// error, a SOAP fault or a reply that is not a SOAP envelope. The text says which, never with the
// password in it.
class CustomsCallError : public std::runtime_error {
public:
    explicit CustomsCallError(const QString& text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Where and how one client calls.
struct CustomsBinding {
    QString url;             // https://<host>/<service path>
    QString serviceNamespace;
    QString userName;        // empty: no credentials
    QString password;
    QString caFile;          // extra trusted CA certificates (PEM); empty = the system's
    std::filesystem::path tempFolder; // where the attachment of a reply is stored
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 120000;
    qint64 maxReplyBytes = 16 * 1024 * 1024;
};

// The binding for the current call: the production endpoint when `UseProductionEndpoint` is set,
// else the test one; the telematic user name and password when the user name holds "-00"; the
// installation's CA file; the work folder.
CustomsBinding BindingFor(const store::Context& ctx);

// Whether the user name is one the service wants credentials from: it holds "-00".
bool SendsCredentials(const QString& userName);

// The service's operations as the program uses them; one client for one call.
class TelematicoFtpWsBindingImpl {
public:
    TelematicoFtpWsBindingImpl(platform::HttpClient& http, CustomsBinding binding);

    // Sends a file (its bytes as base64Binary) under its name; the service's answer text.
    // Throws CustomsCallError.
    QString put(const QByteArray& fileMsg_Content, const QString& fileMsg_Nome);

    // Asks for a file by name. The reply's first attachment is stored byte for byte as
    // kOutcomeAttachmentFile in the work folder (a reply with none stores nothing); the result
    // is the string the service returned. Throws CustomsCallError, and IoError when the
    // attachment cannot be stored.
    QString get(const QString& fileName);

    const CustomsBinding& binding() const { return binding_; }

private:
    struct Reply {
        QString result;
        std::optional<QByteArray> attachment;
    };
    Reply call(const char* operation, const QByteArray& envelope);

    platform::HttpClient& http_;
    CustomsBinding binding_;
};

// A client bound as BindingFor(ctx) says, on the program's HTTP client.
std::unique_ptr<TelematicoFtpWsBindingImpl> GetTelematicoFtpWsBindingImpl(store::Context& ctx);

// Sends the signed flow `SignedFlowPath` with `put` under its file name. A call that fails shows
// "Errore di connessione, verifica la disponibilità del sito delle dogane" and counts as the reply
// "ERRORE"; the reply is then shown after "risposta del webservice: ". True exactly when the reply
// says success (below). A missing or unreadable signed file: IoError.
bool SendSignedFile(store::Context& ctx);

// Whether a reply of `put` says the file was taken: it holds "successo" (lower case) as a word of
// its own, so "invio con insuccesso" is a failure.
bool SaysSuccess(const QString& reply);

// The pieces of the SOAP exchange, apart so that they can be checked on their own.

// The request envelope of an operation with its string parameters in order (a base64Binary
// parameter is given already encoded, `isBase64` true).
struct SoapParameter {
    QString name;
    QString value;
    bool isBase64 = false;
};
QByteArray BuildSoapRequest(const QString& serviceNamespace, const QString& operation,
                            const QList<SoapParameter>& parameters);

// The result of a reply envelope: the text of the response element's return value. Throws
// CustomsCallError for a SOAP fault or an envelope that cannot be read.
QString ReadSoapResult(const QByteArray& envelope);

// A multipart/related body taken apart: the root part (the SOAP envelope) and the first other
// part, its content transfer encoding undone. Throws CustomsCallError when the body does not
// match its declared boundary.
struct RelatedParts {
    QByteArray root;
    std::optional<QByteArray> attachment;
};
RelatedParts SplitMultipartRelated(const QByteArray& contentType, const QByteArray& body);

} // namespace customs
