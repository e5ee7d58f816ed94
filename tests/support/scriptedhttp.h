#pragma once
// Pages served from a table instead of the network. An address nobody scripted fails the fetch
// and is recorded, so a test can tell a forgotten page from an expected failure.

#include "core/qtseams.h"
#include "core/seams.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUrl>

class ScriptedHttpFetcher : public HttpFetcher {
public:
    // The body `url` gives.
    void serve(const QUrl& url, const QByteArray& body) { replies_.insert(url, Reply{Result::success(), body}); }
    // `url` fails with `error`, as a network failure or an error status would.
    void fail(const QUrl& url, const QString& error) { replies_.insert(url, Reply{Result::failure(error), {}}); }

    // Addresses under `origin` (a server of the test on 127.0.0.1) are fetched through the
    // program's own network code instead of the table.
    void forwardTo(const QUrl& origin) { origin_ = origin; }

    QList<QUrl> requested;  // every address asked for, in order
    QStringList unexpected; // the addresses that had no scripted reply

    Reply fetch(const QUrl& url, int timeoutMs, qint64 maxBytes) override {
        requested.append(url);
        if (!origin_.isEmpty() && url.scheme() == origin_.scheme() && url.host() == origin_.host() &&
            url.port() == origin_.port())
            return QtHttpFetcher().fetch(url, timeoutMs, maxBytes);
        const auto it = replies_.constFind(url);
        if (it != replies_.cend()) {
            if (it->body.size() > maxBytes)
                return Reply{Result::failure(QStringLiteral("pagina troppo grande: ") + url.toString()), {}};
            return *it;
        }
        unexpected.append(url.toString());
        return Reply{Result::failure(QStringLiteral("pagina non prevista dal test: ") + url.toString()), {}};
    }

private:
    QHash<QUrl, Reply> replies_;
    QUrl origin_;
};
