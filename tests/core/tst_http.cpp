// The HTTP seam: the Qt fetcher against a server on 127.0.0.1, and the scripted stand-in.

#include "core/qtseams.h"
#include "core/seams.h"
#include "support/testhttpserver.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {
// Answers each request with the raw response scripted for its path; a path without one gets
// no answer at all, as a server that hangs.
class PageServer {
public:
    // The constructor listens on a port the system picks on the local address only. Every socket
    // shares the one request_ buffer, which suits the single request each test row makes.
    PageServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them all until nextPendingConnection returns null.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // The socket is the context object, so this handler goes away with the socket.
                // Reads are gathered until the blank line that ends the headers, so a request
                // split over several reads is still handled.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    // The request line is "GET /path HTTP/1.1", so the second space-separated part
                    // is the path; value(1) gives an empty array when there are fewer parts.
                    const QByteArray path = request_.split(' ').value(1);
                    request_.clear();
                    // A path with no scripted response leaves the socket open and silent, so only
                    // the fetcher's time limit ends that fetch, as the "/hang" row needs.
                    if (responses_.contains(path)) {
                        socket->write(responses_.value(path));
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    bool listening() const { return server_.isListening(); }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    void respond(const QByteArray& path, const QByteArray& status, const QByteArray& body) {
        // Content-Length counts the body's bytes ("errore" gives 6), and the connection is closed
        // after the write, so the fetcher can find the end either way.
        responses_.insert(path, "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

private:
    QTcpServer server_;
    QHash<QByteArray, QByteArray> responses_;
    QByteArray request_;
};
} // namespace

class TestHttp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every failing row expects an empty body, even "/missing", whose server does send text with
    // its 404.
    void qtFetcher_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("page") << "/quote.html" << true << QByteArray("<html>Chiusura 1,25 \xe8</html>");
        QTest::newRow("empty page") << "/empty" << true << QByteArray();
        QTest::newRow("not found") << "/missing" << false << QByteArray();
        QTest::newRow("server error") << "/broken" << false << QByteArray();
        QTest::newRow("no answer") << "/hang" << false << QByteArray();
    }
    void qtFetcher() {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QFETCH(QByteArray, body);
        // Each row scripts the same four paths and leaves "/hang" out, so that path never gets an
        // answer.
        PageServer server;
        QVERIFY(server.listening());
        server.respond("/quote.html", "200 OK", QByteArray("<html>Chiusura 1,25 \xe8</html>"));
        server.respond("/empty", "200 OK", QByteArray());
        server.respond("/missing", "404 Not Found", "non trovata");
        server.respond("/broken", "500 Internal Server Error", "errore");
        QtHttpFetcher fetcher;
        QElapsedTimer elapsed;
        elapsed.start();
        // The second argument is the time limit and the third the byte limit for the body; a 404
        // or 500 status counts as a failed fetch.
        const HttpFetcher::Reply reply = fetcher.fetch(server.url(path), 500, 1024);
        QCOMPARE(reply.result.ok(), ok);
        QCOMPARE(reply.body, body);
        if (!ok)
            QVERIFY(!reply.result.error().isEmpty());
        QVERIFY(elapsed.elapsed() < 5000); // the time limit ends a fetch that gets no answer
    }

    // The body is counted as it arrives: one over the limit fails the fetch and the transfer
    // stops, however large the rest would be.
    void bodyOverTheLimitFails() {
        TestHttpServer server;
        const QByteArray page(4000, 'p');
        // The same 4000-byte page is fetched twice so that a limit equal to its size and a limit
        // one byte below it can be compared.
        server.serve(QStringLiteral("/page"), page);
        server.serve(QStringLiteral("/huge"), QByteArray(48 * 1024 * 1024, 'h'));
        QtHttpFetcher fetcher;
        QCOMPARE(fetcher.fetch(server.url(QStringLiteral("/page")), 5000, 4000).body, page);
        // With a limit of 3999 the fetch fails, the body is discarded rather than cut short, and
        // the error text names the limit.
        const HttpFetcher::Reply over = fetcher.fetch(server.url(QStringLiteral("/page")), 5000, 3999);
        QVERIFY(!over.result.ok());
        QVERIFY(over.body.isEmpty());
        QVERIFY2(over.result.error().contains(QLatin1String("3999")), qPrintable(over.result.error()));

        QElapsedTimer elapsed;
        elapsed.start();
        // A 48 MiB body against a 1 MiB limit: the check at the end shows the fetch returns before
        // the time limit instead of reading the whole body.
        const HttpFetcher::Reply huge = fetcher.fetch(server.url(QStringLiteral("/huge")), 5000, 1024 * 1024);
        QVERIFY(!huge.result.ok());
        QVERIFY(huge.result.error().contains(QLatin1String("dimensione massima")));
        QVERIFY(elapsed.elapsed() < 4000); // stopped at the limit, not at the time limit
    }

    void refusedConnectionFails() {
        // The server is destroyed at the end of the block, so nothing listens on the port it
        // picked and the connection is refused.
        quint16 port = 0;
        {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        QtHttpFetcher fetcher;
        const HttpFetcher::Reply reply =
            fetcher.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 2000, 1024);
        QVERIFY(!reply.result.ok());
    }

    void scriptedFetcherAnswersThroughTheSeam() {
        // While home lives, Seams::http() answers from home.http(); every URL asked for is
        // recorded in requested, and one with nothing served is also added to unexpected.
        TestHome home;
        const QUrl page(QStringLiteral("http://127.0.0.1/pagina.html"));
        home.http().serve(page, "corpo");
        QCOMPARE(Seams::http().fetch(page, 1000, 1024).body, QByteArray("corpo"));
        QVERIFY(!Seams::http().fetch(QUrl(QStringLiteral("http://127.0.0.1/altra")), 1000, 1024).result.ok());
        QCOMPARE(home.http().requested.size(), 2);
        QCOMPARE(home.http().unexpected, QStringList{QStringLiteral("http://127.0.0.1/altra")});
        home.http().unexpected.clear(); // asked for on purpose; the home would fail the test
    }
};

QTEST_MAIN(TestHttp)
#include "tst_http.moc"
