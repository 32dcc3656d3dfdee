#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// An HTTP server on a free port of 127.0.0.1 that records each request line and answers every
// request with the raw response it was told, or never answers when silent.
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    LocalHttpServer();

    // "127.0.0.1:<port>".
    QString Address() const;
    // The response with the status line and the body (Content-Length and Connection: close added).
    void Answer(const QByteArray& statusLine, const QByteArray& body, const QByteArray& extraHeaders = {});
    void StaySilent() { silent = true; }

    QStringList requestLines;

private:
    void Accept();
    void Read(QTcpSocket* socket);

    QTcpServer server;
    QByteArray response;
    QHash<QTcpSocket*, QByteArray> pending;
    bool silent = false;
};
