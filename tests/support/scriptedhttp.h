#pragma once
// Pages served from a table instead of the network. An address nobody scripted fails the fetch
// and is recorded, so a test can tell a forgotten page from an expected failure.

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

    QList<QUrl> requested;  // every address asked for, in order
    QStringList unexpected; // the addresses that had no scripted reply

    Reply fetch(const QUrl& url, int timeoutMs) override {
        Q_UNUSED(timeoutMs);
        requested.append(url);
        const auto it = replies_.constFind(url);
        if (it != replies_.cend())
            return *it;
        unexpected.append(url.toString());
        return Reply{Result::failure(QStringLiteral("pagina non prevista dal test: ") + url.toString()), {}};
    }

private:
    QHash<QUrl, Reply> replies_;
};
