#include "support/testhttpserver.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

TestHttpServer::TestHttpServer() {
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("test HTTP server: %s", qPrintable(server_.errorString()));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl TestHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()) + path, QUrl::TolerantMode);
}

void TestHttpServer::answer(QTcpSocket* socket) {
    // The whole header first; the tests send no bodies.
    if (socket->property("answered").toBool() || !socket->peek(64 * 1024).contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    const QByteArray requestLine = socket->readLine().trimmed();
    socket->readAll();
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString target = parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
    log.append(target);
    const Route r = routes_.value(target, Route{404, "not found", 0, false});
    QPointer<QTcpSocket> guard(socket);
    auto reply = [guard, r] {
        if (!guard)
            return;
        if (r.close) {
            guard->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " Test\r\nContent-Type: text/html\r\n"
                          "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        guard->write(head + r.body);
        guard->disconnectFromHost();
    };
    if (r.delayMs > 0)
        QTimer::singleShot(r.delayMs, this, reply);
    else
        reply();
}
