/*
 * Builds SOAP requests for the customs service, posts them over HTTPS and takes the replies apart.
 * `put` and `get` each make an envelope with BuildSoapRequest and hand it to `call`, which posts
 * it, splits a multipart reply into envelope and attachment, and gets the result text from
 * ReadSoapResult. The parsing helpers give up on an unusable reply by throwing CustomsCallError
 * through `fail`. SendSignedFile catches that error and turns it into a message and a reply that
 * counts as failure. A client holds only a reference to the HTTP client, which must therefore
 * outlive it.
 */
#include "customs/CustomsWebService.h"

#include "platform/HttpClient.h"
#include "platform/Prompt.h"
#include "store/Context.h"
#include "store/FileIo.h"
#include "store/InstallationSettings.h"
#include "store/IoError.h"

#include <QFile>
#include <QMap>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace customs {

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString kSchemaNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString kInstanceNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

const QString kConnectionError = QStringLiteral("Errore di connessione, verifica la disponibilità del sito delle dogane");

// Being noreturn lets functions with a result, such as decodedContent, end in a call to it without
// a return statement.
[[noreturn]] void fail(const QString& text)
{
    throw CustomsCallError(text);
}

// ---- Content-Type and MIME parts ----------------------------------------------------------------

struct MediaType {
    QByteArray type; // lower case, "multipart/related"
    QMap<QByteArray, QByteArray> parameters; // names in lower case
};

// Steps from semicolon to semicolon: `i` stands on the one before the next parameter, and -1 ends
// the loop. For `Multipart/Related; boundary="a;b"` the type becomes `multipart/related` and the
// parameter `boundary` becomes `a;b`. Only the type and the names are lowered; values keep their
// case because a boundary must match the body exactly.
MediaType parseMediaType(const QByteArray& text)
{
    MediaType media;
    qsizetype i = text.indexOf(';');
    media.type = text.first(i < 0 ? text.size() : i).trimmed().toLower();
    while (i >= 0 && i < text.size()) {
        ++i; // past ';'
        const qsizetype equals = text.indexOf('=', i);
        if (equals < 0)
            break;
        const QByteArray name = text.sliced(i, equals - i).trimmed().toLower();
        qsizetype j = equals + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t'))
            ++j;
        QByteArray value;
        if (j < text.size() && text[j] == '"') {
            for (++j; j < text.size() && text[j] != '"'; ++j) {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (text[j] == '\\' && j + 1 < text.size())
                    ++j;
                value += text[j];
            }
            // The search starts at the closing quote, so a semicolon inside the quoted value is
            // not taken for a separator.
            i = text.indexOf(';', j);
        } else {
            i = text.indexOf(';', j);
            value = text.sliced(j, (i < 0 ? text.size() : i) - j).trimmed();
        }
        media.parameters.insert(name, value);
    }
    return media;
}

struct MimePart {
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray content;
};

MimePart parsePart(const QByteArray& raw)
{
    MimePart part;
    qsizetype end = 0;
    if (raw.startsWith("\r\n")) {
        end = 2; // no headers at all
    } else {
        end = raw.indexOf("\r\n\r\n");
        if (end < 0)
            fail(QStringLiteral("parte della risposta senza intestazioni"));
        QByteArray previous;
        for (const QByteArray& line : raw.first(end).split('\n')) {
            // The split at LF leaves a CR at the end of each line but the last, whose CR LF
            // belongs to the blank line that ends the headers.
            const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
            if ((trimmed.startsWith(' ') || trimmed.startsWith('\t')) && !previous.isEmpty()) {
                part.headers[previous] += ' ' + trimmed.trimmed(); // a folded header line
                continue;
            }
            const qsizetype colon = trimmed.indexOf(':');
            // A line without a name before a colon is skipped, and `previous` still names the last
            // real header for any folded line after it.
            if (colon <= 0)
                continue;
            previous = trimmed.first(colon).trimmed().toLower();
            part.headers.insert(previous, trimmed.sliced(colon + 1).trimmed());
        }
        // Steps over the CR LF CR LF that ends the headers, so the content starts at its first
        // byte and is kept unchanged.
        end += 4;
    }
    part.content = raw.sliced(end);
    return part;
}

// A missing encoding header means the bytes are taken as they are, just like 7bit, 8bit and
// binary. An encoding not handled here is refused, so that still encoded bytes are not passed on
// as the content.
QByteArray decodedContent(const MimePart& part)
{
    const QByteArray encoding = part.headers.value("content-transfer-encoding").trimmed().toLower();
    if (encoding.isEmpty() || encoding == "binary" || encoding == "8bit" || encoding == "7bit")
        return part.content;
    if (encoding == "base64") {
        // Decoding is strict because the default mode skips foreign characters and would return
        // damaged bytes without an error. Content with line breaks fails this first try and is
        // decoded again below with its white space removed.
        auto decoded = QByteArray::fromBase64Encoding(part.content, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            // Line breaks are allowed between the groups of base64.
            QByteArray compact = part.content;
            compact.replace("\r", "").replace("\n", "").replace(" ", "").replace("\t", "");
            decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        }
        if (!decoded)
            fail(QStringLiteral("allegato in base64 non valido"));
        return *decoded;
    }
    fail(QStringLiteral("codifica dell'allegato non gestita: ") + QString::fromLatin1(encoding));
}

// The `start` parameter and a Content-ID header may name the same part with or without angle
// brackets. Both go through here before they are compared, so `<a@b>` matches `a@b`.
QByteArray unbracketed(QByteArray id)
{
    id = id.trimmed();
    if (id.startsWith('<') && id.endsWith('>'))
        id = id.sliced(1, id.size() - 2);
    return id;
}

// ---- SOAP reply -----------------------------------------------------------------------------------

QString faultText(QXmlStreamReader& xml)
{
    QString code;
    QString text;
    // The reader stands on the Fault element and each pass uses up one child whole. Both the SOAP
    // 1.1 names and the 1.2 names (`Code`, `Reason`) are known; the 1.2 ones keep their text in
    // nested elements, hence IncludeChildElements.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == u"faultstring" || name == u"Reason")
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (name == u"faultcode" || name == u"Code")
            code = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else
            xml.skipCurrentElement();
    }
    return QStringLiteral("SOAP fault %1: %2").arg(code, text);
}

} // namespace

CustomsCallError::CustomsCallError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

bool SendsCredentials(const QString& userName)
{
    return userName.contains(QStringLiteral("-00"));
}

CustomsBinding BindingFor(const store::Context& ctx)
{
    CustomsBinding binding;
    const QString host = ctx.UseProductionEndpoint ? ctx.Installation.CustomsServiceProductionHost
                                                   : ctx.Installation.CustomsServiceTestHost;
    binding.url = QStringLiteral("https://") + host + QLatin1String(kCustomsServicePath);
    binding.serviceNamespace = ctx.Installation.CustomsServiceNamespace;
    // `INDIR2` supplies the user name and `CITTA2` the password. If the name fails the test, both
    // stay empty in the binding and the call goes out without credentials.
    const QString userName = ctx.CompanyData.INDIR2.toQString();
    if (SendsCredentials(userName)) {
        binding.userName = userName.trimmed();
        binding.password = ctx.CompanyData.CITTA2.toQString().trimmed();
    }
    binding.caFile = store::InstallationFile(ctx.DataFolder, ctx.Installation.CaFile);
    binding.tempFolder = ctx.TempFolder;
    return binding;
}

QByteArray BuildSoapRequest(const QString& serviceNamespace, const QString& operation, const QList<SoapParameter>& parameters)
{
    QByteArray envelope;
    QXmlStreamWriter xml(&envelope);
    xml.writeStartDocument();
    // No element is open yet, so these four declarations are held back and written on the Envelope
    // element, which puts their prefixes in scope for the whole document.
    xml.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kSchemaNs, QStringLiteral("xsd"));
    xml.writeNamespace(kInstanceNs, QStringLiteral("xsi"));
    xml.writeNamespace(kEncodingNs, QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    xml.writeAttribute(kEnvelopeNs, QStringLiteral("encodingStyle"), kEncodingNs);
    if (serviceNamespace.isEmpty()) {
        xml.writeStartElement(operation);
    } else {
        // The start tag of Body is still open, so NS1 is declared there. This must come before the
        // operation element is started, or the writer would make up a prefix of its own.
        xml.writeNamespace(serviceNamespace, QStringLiteral("NS1"));
        xml.writeStartElement(serviceNamespace, operation);
    }
    for (const SoapParameter& parameter : parameters) {
        xml.writeStartElement(parameter.name);
        xml.writeAttribute(kInstanceNs, QStringLiteral("type"),
                           parameter.isBase64 ? QStringLiteral("xsd:base64Binary") : QStringLiteral("xsd:string"));
        // The writer escapes markup characters here, so a file name with `&` or `<` still gives
        // well-formed XML.
        xml.writeCharacters(parameter.value);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // operation
    xml.writeEndElement(); // Body
    xml.writeEndElement(); // Envelope
    xml.writeEndDocument();
    return envelope;
}

// Moves one reader forward through Envelope, Body, response element and return value, so the order
// of the steps matters. Elements are compared by local name only, and the service may use any
// prefix.
QString ReadSoapResult(const QByteArray& envelope)
{
    QXmlStreamReader xml(envelope);
    const auto unreadable = [&xml]() -> QString {
        return QStringLiteral("risposta non leggibile: ")
            + (xml.hasError() ? xml.errorString() : QStringLiteral("manca l'envelope SOAP"));
    };
    if (!xml.readNextStartElement() || xml.name() != u"Envelope")
        fail(unreadable());
    bool inBody = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Body") {
            inBody = true;
            break;
        }
        xml.skipCurrentElement(); // a Header
    }
    if (!inBody)
        fail(unreadable());
    // False means either that Body has no child or that the XML broke off; only hasError tells the
    // two apart.
    if (!xml.readNextStartElement()) {
        if (xml.hasError())
            fail(unreadable());
        return {}; // an empty body: nothing returned
    }
    if (xml.name() == u"Fault")
        fail(faultText(xml));

    // The response element; its first child is the return value, inline or, in the encoded style,
    // a reference to an element beside it that carries the value.
    QString result;
    QString reference;
    if (xml.readNextStartElement()) {
        // The attributes have to be read while the reader is still on the start tag, since
        // readElementText moves it to the end tag. With `<return href="#id1"/>`, `reference`
        // becomes `id1`, as a copy of its own.
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("href")).startsWith(u'#'))
            reference = attributes.value(QLatin1String("href")).sliced(1).toString();
        result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // Skips further children up to the end of the response element. The search for a reference
        // below then goes through the elements beside it in Body, such as `<multiRef id="id1">`.
        while (xml.readNextStartElement())
            xml.skipCurrentElement();
    }
    if (!reference.isEmpty()) {
        result.clear();
        bool found = false;
        while (!found && xml.readNextStartElement()) {
            if (xml.attributes().value(QLatin1String("id")) == reference) {
                result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                found = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        // After a parse error the value is missing only because reading stopped, so the check at
        // the end reports the XML error instead.
        if (!found && !xml.hasError())
            fail(QStringLiteral("risposta non leggibile: manca il valore %1").arg(reference));
    }
    // Read to the end, so that a broken reply is never taken for a good one.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        fail(unreadable());
    return result;
}

RelatedParts SplitMultipartRelated(const QByteArray& contentType, const QByteArray& body)
{
    const MediaType media = parseMediaType(contentType);
    const QByteArray boundary = media.parameters.value("boundary");
    if (boundary.isEmpty())
        fail(QStringLiteral("risposta multipart senza boundary"));
    const QByteArray delimiter = "--" + boundary;

    // The first delimiter starts the body or a line of it; every later one follows a CR LF that
    // belongs to it, so the part before it ends exactly where its content ends.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (at < 0)
        fail(QStringLiteral("risposta multipart senza le sue parti"));
    // Moves past the CR LF, so that from here on `at` is the position of the delimiter's first
    // dash, as it is when the body starts with the delimiter.
    if (at > 0)
        at += 2;
    QList<MimePart> parts;
    while (true) {
        const qsizetype after = at + delimiter.size();
        if (body.sliced(after).startsWith("--"))
            break; // the closing delimiter
        const qsizetype lineEnd = body.indexOf("\r\n", after);
        if (lineEnd < 0)
            fail(QStringLiteral("risposta multipart interrotta"));
        const qsizetype start = lineEnd + 2;
        // With boundary `b`, take the body `--b`, CR LF, CR LF, `hi`, CR LF, `--b--`. The
        // delimiter line ends at 3, `start` is 5 and `next` is 9, so parsePart gets CR LF and
        // `hi`: no headers, content `hi`. `at` becomes 11, and the two dashes at 14 end the loop.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            fail(QStringLiteral("risposta multipart interrotta"));
        parts.append(parsePart(body.sliced(start, next - start)));
        at = next + 2;
    }
    // A body that opens with the closing delimiter gets here without a part, and the root index 0
    // used below needs at least one.
    if (parts.isEmpty())
        fail(QStringLiteral("risposta multipart senza le sue parti"));

    // The first part is the root unless the `start` parameter names another by its Content-ID. A
    // name that matches no part is an error, since guessing could take an attachment for the
    // envelope.
    qsizetype rootIndex = 0;
    const QByteArray start = unbracketed(media.parameters.value("start"));
    if (!start.isEmpty()) {
        rootIndex = -1;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (unbracketed(parts[i].headers.value("content-id")) == start)
                rootIndex = i;
        }
        if (rootIndex < 0)
            fail(QStringLiteral("risposta multipart senza la parte SOAP"));
    }
    RelatedParts related;
    related.root = decodedContent(parts[rootIndex]);
    // Takes the lowest index that is not the root: part 1 when the root is part 0, otherwise part
    // 0. Further parts are ignored and not decoded, so a bad encoding in them does no harm.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i != rootIndex) {
            related.attachment = decodedContent(parts[i]);
            break;
        }
    }
    return related;
}

TelematicoFtpWsBindingImpl::TelematicoFtpWsBindingImpl(platform::HttpClient& http, CustomsBinding binding)
    : http_(http), binding_(std::move(binding))
{
}

// One round trip shared by `put` and `get`. `operation` fills only the SOAPAction header and must
// name the same operation as the envelope, which the caller has already built.
TelematicoFtpWsBindingImpl::Reply TelematicoFtpWsBindingImpl::call(const char* operation, const QByteArray& envelope)
{
    platform::HttpRequest request;
    request.url = binding_.url;
    request.headers.append({QByteArrayLiteral("SOAPAction"), '"' + QByteArray(operation) + '"'});
    request.connectTimeoutMs = binding_.connectTimeoutMs;
    request.totalTimeoutMs = binding_.totalTimeoutMs;
    request.caFile = binding_.caFile;
    request.maxBodyBytes = binding_.maxReplyBytes;
    request.userName = binding_.userName;
    request.password = binding_.password;
    // Checked before the post, so neither the credentials nor the envelope go out over a plain
    // connection.
    if (!request.url.startsWith(QLatin1String("https://")))
        fail(QStringLiteral("il servizio delle dogane si chiama solo in https"));

    const platform::HttpResponse response = http_.post(request, QByteArrayLiteral("text/xml; charset=utf-8"), envelope);
    if (!response.ok) {
        // A SOAP fault comes with status 500: its text says more than the status.
        if (response.status == 500 && !response.body.isEmpty())
            ReadSoapResult(response.body); // throws with the fault's text
        fail(response.error);
    }

    Reply reply;
    QByteArray root = response.body;
    // A plain reply is itself the envelope. For a multipart one, `root` is replaced by the root
    // part, as the XML reader could not cope with the MIME lines around it.
    if (parseMediaType(response.contentType).type == "multipart/related") {
        RelatedParts parts = SplitMultipartRelated(response.contentType, response.body);
        root = std::move(parts.root);
        reply.attachment = std::move(parts.attachment);
    }
    reply.result = ReadSoapResult(root);
    return reply;
}

QString TelematicoFtpWsBindingImpl::put(const QByteArray& fileMsg_Content, const QString& fileMsg_Nome)
{
    // Base64 text is pure ASCII, so fromLatin1 loses nothing and the file's bytes reach the
    // envelope unchanged whatever they hold.
    const QByteArray envelope =
        BuildSoapRequest(binding_.serviceNamespace, QStringLiteral("put"),
                         {{QStringLiteral("fileMsg_Content"), QString::fromLatin1(fileMsg_Content.toBase64()), true},
                          {QStringLiteral("fileMsg_Nome"), fileMsg_Nome}});
    return call("put", envelope).result;
}

QString TelematicoFtpWsBindingImpl::get(const QString& fileName)
{
    const QByteArray envelope =
        BuildSoapRequest(binding_.serviceNamespace, QStringLiteral("get"), {{QStringLiteral("fileName"), fileName}});
    // The whole reply is parsed before anything is written, so a SOAP fault or an unreadable
    // envelope throws here and leaves the work folder as it was.
    Reply reply = call("get", envelope);
    if (reply.attachment)
        store::WriteFileAtomically(binding_.tempFolder / kOutcomeAttachmentFile, *reply.attachment);
    return reply.result;
}

// Tests the characters on both sides of each match. In "esito: successo." the word starts at 7,
// with a space at 6 and a full stop at 15, so it counts; in "insuccesso" the letter before it
// rules it out. A rejected match does not end the search, which goes on one character further.
bool SaysSuccess(const QString& reply)
{
    static const QString word = QStringLiteral("successo");
    for (qsizetype at = reply.indexOf(word); at >= 0; at = reply.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        if ((at == 0 || !reply[at - 1].isLetter()) && (after == reply.size() || !reply[after].isLetter()))
            return true;
    }
    return false;
}

// The binding is a copy made now, so a later change of endpoint or company data in `ctx` does not
// reach this client.
std::unique_ptr<TelematicoFtpWsBindingImpl> GetTelematicoFtpWsBindingImpl(store::Context& ctx)
{
    return std::make_unique<TelematicoFtpWsBindingImpl>(ctx.http(), BindingFor(ctx));
}

bool SendSignedFile(store::Context& ctx)
{
    const std::filesystem::path& path = ctx.SignedFlowPath;
    QFile file(store::PathText(path));
    // The file is checked and read before the call and outside the try block, so an IoError goes
    // to the caller and nothing is sent.
    if (path.empty() || !file.exists())
        throw store::IoError(QStringLiteral("File non trovato: %1").arg(store::PathText(path)));
    const QByteArray content = store::ReadFileBytes(path);
    // Only the file name goes to the service, without the local folder.
    const QString name = store::PathText(path.filename());

    QString reply;
    try {
        reply = GetTelematicoFtpWsBindingImpl(ctx)->put(content, name);
    } catch (const CustomsCallError&) {
        ctx.prompt().showMessage(kConnectionError);
        // "ERRORE" does not hold the success word, so a failed call returns false by the same path
        // as a refusal. The user sees two messages in that case: the connection error and then
        // this reply.
        reply = QStringLiteral("ERRORE");
    }
    ctx.prompt().showMessage(QStringLiteral("risposta del webservice: ") + reply);
    return SaysSuccess(reply);
}

} // namespace customs
