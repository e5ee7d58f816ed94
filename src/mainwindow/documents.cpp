#include "mainwindow/documents.h"
#include "core/files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace {
QByteArray resource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The manual is kept as HTML and printed to PDF the first time it is needed.
QByteArray printedManual() {
    const QByteArray html = resource(QStringLiteral(":/docs/manuale.htm"));
    if (html.isEmpty())
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QStringLiteral("Manuale di Velantis v7"));
        pdf.setCreator(QStringLiteral("Velantis"));
        pdf.setResolution(96);
        doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
        doc.print(&pdf);
    }
    return out.data();
}
} // namespace

void InstallDocuments(const QString& appFolder) {
    // The user's own documents: the folder and its files are private, and each file appears
    // only whole, so a start stopped meanwhile leaves no half manual behind.
    const QString folder = appFolder + QStringLiteral("Documenti/");
    if (!CreatePrivateFolder(folder))
        return;
    const QString intro = folder + QStringLiteral("index.htm");
    if (!QFileInfo::exists(intro))
        (void)WriteNewFile(intro, resource(QStringLiteral(":/docs/index.htm")));
    const QString manual = folder + QStringLiteral("VelantisV7.pdf");
    if (QFileInfo::exists(manual))
        return;
    if (const QByteArray pdf = printedManual(); !pdf.isEmpty())
        (void)WriteNewFile(manual, pdf);
}
