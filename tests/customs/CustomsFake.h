#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

#include <vector>

namespace testing_support {

// The local stand-in of the customs web service (tests/customs/customs_fake.py): HTTPS on
// 127.0.0.1 with a certificate issued by a test CA made here, scripted replies per operation,
// every request recorded. It is stopped when the object goes (and stops by itself besides).
class CustomsFake {
public:
    struct Reply {
        QString kind;
        QString text;
        double seconds = 0;
        QByteArray data;
        bool base64 = false;
        bool attachmentFirst = false;

        static Reply make(const char* kind, const QString& text = {})
        {
            Reply reply;
            reply.kind = QString::fromLatin1(kind);
            reply.text = text;
            return reply;
        }
        static Reply returns(const QString& text) { return make("return", text); }
        static Reply returnsByReference(const QString& text) { return make("return_href", text); }
        static Reply fault(const QString& text) { return make("fault", text); }
        static Reply drop() { return make("drop"); }
        // The request is taken and never answered.
        static Reply silent() { return make("silent"); }
        static Reply status(int status) { return make("status", QString::number(status)); }
        static Reply delayed(double seconds, const QString& text)
        {
            Reply reply = make("delay", text);
            reply.seconds = seconds;
            return reply;
        }
        static Reply attachment(const QByteArray& data, bool base64 = false, bool attachmentFirst = false)
        {
            Reply reply = make("attachment");
            reply.data = data;
            reply.base64 = base64;
            reply.attachmentFirst = attachmentFirst;
            return reply;
        }
    };

    struct Script {
        std::vector<Reply> put;
        std::vector<Reply> get;
        // When set, every request must carry these Basic credentials (401 otherwise).
        bool requireCredentials = false;
        QString user{};
        QString password{};
    };

    // What one request brought.
    struct Received {
        QString path;
        QString host;
        QString soapAction;       // null when the header was missing
        QString authorization;    // null when the header was missing
        QString contentType;
        QString operation;
        QString serviceNamespace;
        QMap<QString, QString> params;
        QMap<QString, QString> types;
        QByteArray body;
    };

    explicit CustomsFake(const Script& script);
    ~CustomsFake();
    CustomsFake(const CustomsFake&) = delete;
    CustomsFake& operator=(const CustomsFake&) = delete;

    quint16 port() const { return port_; }
    QString host() const { return QStringLiteral("localhost:%1").arg(port_); }
    // The test CA's certificate: the one to trust for this server.
    QString caFile() const { return caFile_; }
    std::vector<Received> received() const;

    // A port of 127.0.0.1 on which nothing listens.
    static quint16 closedPort();

private:
    TempDir dir_;
    QString caFile_;
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace testing_support
