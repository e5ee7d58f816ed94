#pragma once
// A data folder with both databases, a download folder, the securities a test names and the
// hand-written pages of tests/fixtures/download.

#include "core/database.h"
#include "core/quotestore.h"
#include "download/htmltotext.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

struct DownloadFixture {
    TestHome home;
    QTemporaryDir folder;
    DownloadFixture() {
        if (!home.openDatabases())
            qFatal("databases");
    }
    QString dir() const { return folder.path() + QLatin1Char('/'); }

    // A security found by the newspaper pages (Ticker2) or the Yahoo files (Ticker3).
    static qint32 addSecurity(const QString& ticker2, const QString& ticker3 = QString()) {
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker2, Ticker3) VALUES (?, 'TITOLO', 'P', ?, ?)"));
        q.addBindValue(ticker2.isEmpty() ? ticker3 : ticker2);
        q.addBindValue(ticker2);
        q.addBindValue(ticker3);
        if (!q.exec())
            qFatal("security");
        return q.lastInsertId().toInt();
    }
    static std::optional<StoredQuote> quote(qint32 rn, const QDate& day) { return FindQuote(DataDatabase(), rn, day); }
    static int quoteCount() {
        QSqlQuery q(DataDatabase());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM Valori")) && q.next() ? q.value(0).toInt() : -1;
    }

    static QByteArray fixtureBytes(const QString& name) {
        QFile f(SourceDir() + QStringLiteral("/tests/fixtures/download/") + name);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("fixture %s", qPrintable(name));
        return f.readAll();
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir() + name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("write %s", qPrintable(name));
        return f.fileName();
    }
    // A fixture page (its text changed by `edit`) stored as the download stores a page, converted;
    // the path of the text page.
    QString converted(const QString& htm, const std::function<void(QByteArray&)>& edit = {}) const {
        QByteArray page = fixtureBytes(htm);
        if (edit)
            edit(page);
        write(htm, '"' + page + "\"\r\n");
        if (!ConvertPages(dir(), htm).ok())
            qFatal("conversion");
        return dir() + QFileInfo(htm).completeBaseName() + QStringLiteral(".TXT");
    }
};
