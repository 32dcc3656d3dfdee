/*
 * Listens on a system-chosen local port and buffers each connection's bytes until the blank line
 * that ends the headers. It records the first line of the request, then writes the set response
 * and closes, unless silent. The default response is 200 with an empty body.
 */
#include "tests/library/LocalHttpServer.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &LocalHttpServer::Accept);
    Answer("HTTP/1.1 200 OK", "");
}

QString LocalHttpServer::Address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
}

void LocalHttpServer::Answer(const QByteArray& statusLine, const QByteArray& body, const QByteArray& extraHeaders)
{
    response = statusLine + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LocalHttpServer::Accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::Read(QTcpSocket* socket)
{
    // Buffered per socket, since a request can arrive over several reads.
    QByteArray& received = pending[socket];
    received += socket->readAll();
    if (!received.contains("\r\n\r\n"))
        return;
    requestLines.append(QString::fromLatin1(received.left(received.indexOf("\r\n"))));
    // Dropped before the silent return, so silent sockets stay open with no entry left here.
    pending.remove(socket);
    if (silent)
        return;
    socket->write(response);
    socket->disconnectFromHost();
}
