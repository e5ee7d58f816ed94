#include "mainwindow/documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

void InstallDocuments(const QString& appFolder) {
    const QString folder = appFolder + QStringLiteral("Documenti/");
    if (!QDir().mkpath(folder))
        return;
    const QString intro = folder + QStringLiteral("index.htm");
    // A copy of a resource is read-only; the user may edit his documents.
    if (!QFileInfo::exists(intro) && QFile::copy(QStringLiteral(":/docs/index.htm"), intro))
        QFile::setPermissions(intro, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString manual = folder + QStringLiteral("VelantisV7.pdf");
    if (QFileInfo::exists(manual))
        return;
    // The manual is kept as HTML and printed to PDF the first time it is needed.
    QFile source(QStringLiteral(":/docs/manuale.htm"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(source.readAll()));
    QPdfWriter pdf(manual);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setTitle(QStringLiteral("Manuale di Velantis v7"));
    pdf.setCreator(QStringLiteral("Velantis"));
    pdf.setResolution(96);
    doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
    doc.print(&pdf);
}
