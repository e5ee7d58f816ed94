#pragma once
// A small HTTP server on 127.0.0.1 for the tests that fetch through the program's own network
// code: each path answers with a status and a body, after a delay, or by closing the
// connection. Every request is logged. It runs on the test's thread, so it answers while the
// fetch waits in its local event loop.

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

class TestHttpServer : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool close = false; // the connection is dropped without an answer
    };

    TestHttpServer(); // listens on 127.0.0.1, on a port the system chooses
    // "http://127.0.0.1:<port>" followed by `path` (which starts with "/").
    QUrl url(const QString& path) const;
    // `path` as the request sends it: "/page?x=a%20b".
    void route(const QString& path, const Route& answer) { routes_.insert(path, answer); }
    void serve(const QString& path, const QByteArray& body) { route(path, Route{200, body, 0, false}); }

    QStringList log; // the request target of every request, in order (a path not routed answers 404)

private:
    void answer(QTcpSocket* socket);
    QTcpServer server_;
    QHash<QString, Route> routes_;
};
