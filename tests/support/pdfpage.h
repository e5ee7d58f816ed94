#pragma once
// What a printed PDF file shows, read back through poppler's command-line tools (pdftotext,
// pdftoppm, pdfimages; scripts/install-deps installs them): the text drawn on a page and the page as a picture.

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>

struct PdfPage {
    QString error;  // why the page could not be read; empty when it was
    QString text;   // the text drawn on the page, as pdftotext lays it out
    QImage picture; // the page at the resolution asked for
    int pages = 0;  // the pages of the file
    QList<QSize> images; // the pixel sizes of the pictures placed on the page (pdfimages)
};

// The first page of the file, its picture at `dpi` dots per inch.
PdfPage ReadPdfPage(const QString& path, int dpi);
// The smallest rectangle holding every pixel that is not white.
QRect InkBounds(const QImage& picture);
// Empty when the page's ink lies inside the printable area of `layout` (turned to the page's own
// orientation) and spans its whole width or its whole height, within `slack` pixels at `dpi`;
// else what is wrong.
QString CheckFillsPrintableArea(const PdfPage& page, QPageLayout layout, int dpi, int slack = 2);
