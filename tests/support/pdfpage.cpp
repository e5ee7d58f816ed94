/*
 * Runs poppler's pdfinfo, pdftotext, pdfimages and pdftoppm in turn on the first page of a PDF
 * file and gathers their output into a PdfPage. Each tool goes through run, which reports failure
 * only by setting the error string. ReadPdfPage stops at the first failure, so later fields keep
 * their defaults. InkBounds feeds CheckFillsPrintableArea, which first passes on any read error.
 */
#include "support/pdfpage.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// The tool's standard output, or nothing with `error` set.
QByteArray run(const QString& tool, const QStringList& arguments, QString* error) {
    // The search path is checked first, so a missing tool gets an install hint instead of a failed
    // start.
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        *error = tool + QStringLiteral(" is missing: scripts/install-deps installs poppler-utils");
        return {};
    }
    QProcess process;
    process.start(tool, arguments);
    // Running past 30 seconds, crashing or exiting non-zero all count as failure, and the tool's
    // standard error goes into the message.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}
} // namespace

PdfPage ReadPdfPage(const QString& path, int dpi) {
    PdfPage page;
    const QByteArray info = run(QStringLiteral("pdfinfo"), {path}, &page.error);
    if (!page.error.isEmpty())
        return page;
    // "Pages:" is six characters long, so a line such as "Pages:    3" yields 3 after mid(6) and
    // trimming.
    for (const QByteArray& line : info.split('\n'))
        if (line.startsWith("Pages:"))
            page.pages = line.mid(6).trimmed().toInt();
    page.text = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), path, QStringLiteral("-")},
            &page.error));
    if (!page.error.isEmpty())
        return page;
    // page num type width height ...: the lines after the dashes.
    const QByteArray list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral("-f"),
                                                             QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("1"), path},
                                &page.error);
    if (!page.error.isEmpty())
        return page;
    // The listing has a header, a dashed rule, and then one row per image, with width and height
    // in fields 3 and 4; rows before the rule and short or empty lines are skipped.
    bool table = false;
    for (const QByteArray& line : list.split('\n')) {
        if (line.startsWith("---")) {
            table = true;
            continue;
        }
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (table && fields.size() > 4)
            page.images.append(QSize(fields[3].toInt(), fields[4].toInt()));
    }
    // The folder and the PNG are deleted when this scope ends, after load has read the picture
    // into memory.
    QTemporaryDir folder;
    const QString stem = folder.filePath(QStringLiteral("page"));
    // With -singlefile, pdftoppm writes stem plus ".png" with no page-number suffix, which is the
    // name loaded below.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                     QString::number(dpi), path, stem},
        &page.error);
    if (page.error.isEmpty() && !page.picture.load(stem + QStringLiteral(".png")))
        page.error = QStringLiteral("no picture of the page");
    return page;
}

QRect InkBounds(const QImage& picture) {
    QRect bounds;
    // RGB32 gives one 32-bit word per pixel, and the mask drops alpha, so only pure white counts
    // as blank.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int left = -1, right = -1;
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] & 0xffffff) != 0xffffff) {
                if (left < 0)
                    left = x;
                right = x;
            }
        if (left >= 0)
            bounds |= QRect(left, y, right - left + 1, 1);
    }
    return bounds;
}

QString CheckFillsPrintableArea(const PdfPage& page, QPageLayout layout, int dpi, int slack) {
    if (!page.error.isEmpty())
        return page.error;
    // The layout follows the picture's shape; for example, a 1100x850 picture is checked as
    // landscape.
    layout.setOrientation(page.picture.width() > page.picture.height() ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    const QRect area = layout.paintRectPixels(dpi);
    const QRect ink = InkBounds(page.picture);
    const QString said = QStringLiteral("ink %1,%2 %3x%4 in the printable area %5,%6 %7x%8")
                             .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                             .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    if (!area.adjusted(-slack, -slack, slack, slack).contains(ink))
        return QStringLiteral("outside: ") + said;
    // A page fails only when it is short in both directions; filling either the width or the
    // height is enough.
    if (ink.width() < area.width() - slack && ink.height() < area.height() - slack)
        return QStringLiteral("too small: ") + said;
    // Centred across the other way.
    const int left = ink.left() - area.left(), right = area.right() - ink.right();
    const int top = ink.top() - area.top(), bottom = area.bottom() - ink.bottom();
    // For example, a left margin of 40 and a right margin of 43 differ by 3, which fails with a
    // slack of 2.
    if (std::abs(left - right) > slack || std::abs(top - bottom) > slack)
        return QStringLiteral("not centred: ") + said;
    return {};
}
