#include "core/printing.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/plainfilename.h"
#include "core/seams.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>
#include <memory>

namespace {
QColor colour(const RgbTriple& rgb) {
    // The settings file allows any 16-bit number; a colour channel holds 0 to 255.
    return QColor(qBound(0, int(rgb.Red), 255), qBound(0, int(rgb.Green), 255), qBound(0, int(rgb.Blue), 255));
}

PrintableChart* chartIn(QWidget* window) {
    if (auto* chart = dynamic_cast<PrintableChart*>(window))
        return chart;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* chart = dynamic_cast<PrintableChart*>(child))
            return chart;
    return nullptr;
}

// The chart in the paper palette for as long as it lives; the screen palette afterwards,
// whatever way the print ends.
class PaperPalette {
public:
    explicit PaperPalette(PrintableChart* chart) : chart_(chart) {
        if (chart_)
            chart_->applyChartPalette(ChartPrintPalette());
    }
    ~PaperPalette() {
        if (chart_)
            chart_->applyChartPalette(ChartScreenPalette(MManager::ChartSettings.ChartStyleSettings));
    }
    PaperPalette(const PaperPalette&) = delete;
    PaperPalette& operator=(const PaperPalette&) = delete;

private:
    PrintableChart* chart_;
};

// The text box with the focus, when it is in the window, shows no cursor for as long as this
// lives: a read-only box draws none. It is editable again afterwards.
class HiddenTextCursor {
public:
    explicit HiddenTextCursor(const QWidget* window) {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (edit && (edit == window || window->isAncestorOf(edit)) && !edit->isReadOnly()) {
            edit_ = edit;
            edit->setReadOnly(true);
        }
    }
    ~HiddenTextCursor() {
        if (edit_)
            edit_->setReadOnly(false);
    }
    HiddenTextCursor(const HiddenTextCursor&) = delete;
    HiddenTextCursor& operator=(const HiddenTextCursor&) = delete;

private:
    QPointer<QLineEdit> edit_;
};

// Passes a window's drawing on to another painter with every widget's clip written out. While
// a window draws itself onto a painter, Qt keeps each widget within its rectangle (and a scroll
// area's cells within its viewport) through the paint engine's system clip, which a recorded
// picture does not hold; and a widget that sets a clip of its own replaces whatever clip the
// picture would be played within. So each clip a widget sets is combined here, in the window's
// pixels, with the widget's own, and handed over whole.
class ClipKeepingEngine : public QPaintEngine {
public:
    explicit ClipKeepingEngine(QPainter* target) : QPaintEngine(QPaintEngine::AllFeatures), target_(target) {}

    bool begin(QPaintDevice*) override {
        target_->save();
        return true;
    }
    bool end() override {
        target_->restore();
        return true;
    }
    // A recording, as far as the widgets can tell: what draws itself differently for a print
    // (the advanced chart, as lines and texts) does so here too.
    Type type() const override { return QPaintEngine::Picture; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            target_->setPen(state.pen());
        if (flags & DirtyBrush)
            target_->setBrush(state.brush());
        if (flags & DirtyBrushOrigin)
            target_->setBrushOrigin(state.brushOrigin());
        if (flags & DirtyBackground)
            target_->setBackground(state.backgroundBrush());
        if (flags & DirtyBackgroundMode)
            target_->setBackgroundMode(state.backgroundMode());
        if (flags & DirtyFont)
            target_->setFont(state.font());
        if (flags & DirtyHints) {
            target_->setRenderHints(~QPainter::RenderHints(), false);
            target_->setRenderHints(state.renderHints());
        }
        if (flags & DirtyCompositionMode)
            target_->setCompositionMode(state.compositionMode());
        if (flags & DirtyOpacity)
            target_->setOpacity(state.opacity());
        // The transform first: a clip is given in the coordinates of the transform set with it.
        if (flags & DirtyTransform)
            transform_ = state.transform();
        // A clip intersects the one before only while that one is on.
        if (flags & DirtyClipRegion) {
            QPainterPath path;
            path.addRegion(state.clipRegion());
            combineClip(path, state.clipOperation());
        }
        if (flags & DirtyClipPath)
            combineClip(state.clipPath(), state.clipOperation());
        if (flags & DirtyClipEnabled)
            clipEnabled_ = state.isClipEnabled();
        if (flags & (DirtyClipEnabled | DirtyClipRegion | DirtyClipPath))
            clipDirty_ = true;
        if (flags & DirtyTransform)
            target_->setTransform(transform_);
    }

    // The integer forms come here through the base class.
    using QPaintEngine::drawEllipse;
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPoints;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;

    void drawRects(const QRectF* rects, int count) override {
        sync();
        target_->drawRects(rects, count);
    }
    void drawLines(const QLineF* lines, int count) override {
        sync();
        target_->drawLines(lines, count);
    }
    void drawEllipse(const QRectF& r) override {
        sync();
        target_->drawEllipse(r);
    }
    void drawPath(const QPainterPath& path) override {
        sync();
        target_->drawPath(path);
    }
    void drawPoints(const QPointF* points, int count) override {
        sync();
        target_->drawPoints(points, count);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        sync();
        switch (mode) {
        case PolylineMode:
            target_->drawPolyline(points, count);
            break;
        case ConvexMode:
            target_->drawConvexPolygon(points, count);
            break;
        case WindingMode:
            target_->drawPolygon(points, count, Qt::WindingFill);
            break;
        case OddEvenMode:
            target_->drawPolygon(points, count, Qt::OddEvenFill);
            break;
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        sync();
        target_->drawPixmap(r, pm, sr);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& s) override {
        sync();
        target_->drawTiledPixmap(r, pixmap, s);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        sync();
        target_->drawImage(r, image, sr, flags);
    }
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override {
        sync();
        target_->drawTextItem(p, textItem);
    }

private:
    void combineClip(const QPainterPath& logical, Qt::ClipOperation op) {
        const QPainterPath path = transform_.map(logical);
        if (op == Qt::NoClip)
            hasClip_ = false;
        else if (op == Qt::IntersectClip && hasClip_ && clipEnabled_)
            clip_ = clip_.intersected(path);
        else {
            clip_ = path;
            hasClip_ = true;
        }
    }

    // The widget being drawn is known by its system clip only when it draws.
    void sync() {
        const QRegion system = systemClip();
        if (!clipDirty_ && system == appliedSystem_)
            return;
        clipDirty_ = false;
        appliedSystem_ = system;
        QPainterPath clip;
        bool clipped = false;
        if (!system.isEmpty()) {
            clip.addRegion(system);
            clipped = true;
        }
        if (clipEnabled_ && hasClip_) {
            clip = clipped ? clip.intersected(clip_) : clip_;
            clipped = true;
        }
        target_->setTransform(QTransform());
        if (clipped)
            target_->setClipPath(clip);
        else
            target_->setClipping(false);
        target_->setTransform(transform_);
    }

    QPainter* target_;
    QTransform transform_;
    QPainterPath clip_;
    bool hasClip_ = false;
    bool clipEnabled_ = false;
    bool clipDirty_ = true;
    QRegion appliedSystem_;
};

// The window's pixels, at the resolution of the painter the drawing goes on to.
class ClipKeepingDevice : public QPaintDevice {
public:
    ClipKeepingDevice(QPainter* target, const QSize& size) : engine_(target), size_(size), target_(target->device()) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return qRound(size_.width() * 25.4 / target_->logicalDpiX());
        case PdmHeightMM:
            return qRound(size_.height() * 25.4 / target_->logicalDpiY());
        case PdmNumColors:
            return target_->colorCount();
        case PdmDepth:
            return target_->depth();
        case PdmDpiX:
            return target_->logicalDpiX();
        case PdmDpiY:
            return target_->logicalDpiY();
        case PdmPhysicalDpiX:
            return target_->physicalDpiX();
        case PdmPhysicalDpiY:
            return target_->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    mutable ClipKeepingEngine engine_;
    QSize size_;
    const QPaintDevice* target_;
};

// The window's own drawing, recorded as drawing calls in the window's pixels, so that the printer
// draws texts and lines at its own resolution. (A widget drawn straight onto a printer is drawn
// into a screen-sized picture first.)
QPicture recordWindow(QWidget* window) {
    QPicture picture;
    QPainter recorder(&picture);
    const HiddenTextCursor hidden(window);
    {
        ClipKeepingDevice device(&recorder, window->size());
        QPainter painter(&device);
        window->render(&painter, QPoint(), QRegion(window->rect()),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    recorder.end();
    return picture;
}

Result drawOnPrinter(const QPicture& picture, const QSize& window, QPrinter* printer) {
    QPainter painter;
    if (!painter.begin(printer)) {
        if (printer->outputFormat() == QPrinter::PdfFormat)
            return Result::failure(QStringLiteral("impossibile scrivere il file %1")
                                       .arg(QDir::toNativeSeparators(printer->outputFileName())));
        return Result::failure(QStringLiteral("la stampante %1 non risponde").arg(printer->printerName()));
    }
    const QRectF target = PlaceOnPage(QSizeF(window), QRectF(painter.viewport()));
    painter.translate(target.topLeft());
    // A picture is played at its own dots per inch, scaled to the device's by the painter.
    painter.scale(target.width() / window.width() * picture.logicalDpiX() / printer->logicalDpiX(),
                  target.height() / window.height() * picture.logicalDpiY() / printer->logicalDpiY());
    painter.drawPicture(0, 0, picture);
    if (!painter.end())
        return Result::failure(QStringLiteral("stampa non completata"));
    return Result::success();
}

// The PDF file a print goes to when there is no printer: the name the user gives, empty on a
// cancel.
QString askPdfFile(const QWidget* window) {
    // The window's caption without the dots that end many captions, in the documents folder.
    QString name = PlainFileName(window->windowTitle());
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    const QString suggested =
        folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("Stampa") : name) + QStringLiteral(".pdf");
    return Seams::dialogs().saveFile(QStringLiteral("Stampa su File PDF ..."), suggested,
                                     QStringLiteral("File PDF (*.pdf);;Tutti i File (*)"), QStringLiteral(".pdf"));
}

} // namespace

ChartPalette ChartPrintPalette() {
    return {Qt::white, Qt::white, Qt::black, Qt::black};
}

ChartPalette ChartScreenPalette(const ChartStyleSettingsRecord& style) {
    return {colour(style.ColoreStitoloGrafico), colour(style.ColoreStitoloLegenda), colour(style.ColoreAsseX),
            colour(style.ColoreAsseY)};
}

QPrinter* MainPrinter() {
    return MManager::MainForm ? MManager::MainForm->printer() : nullptr;
}

QRectF PlaceOnPage(const QSizeF& window, const QRectF& page) {
    if (window.isEmpty() || page.isEmpty())
        return QRectF(page.center(), QSizeF(0, 0));
    const QSizeF size = window.scaled(page.size(), Qt::KeepAspectRatio);
    return QRectF(page.left() + (page.width() - size.width()) / 2, page.top() + (page.height() - size.height()) / 2,
                  size.width(), size.height());
}

QPageLayout::Orientation OrientationFor(const QSizeF& window, const QPrinter& printer) {
    QPageLayout layout = printer.pageLayout();
    const QPageLayout::Orientation own = layout.orientation();
    auto width = [&](QPageLayout::Orientation o) {
        layout.setOrientation(o);
        return PlaceOnPage(window, QRectF(layout.paintRectPixels(printer.resolution()))).width();
    };
    const QPageLayout::Orientation other =
        own == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    return width(other) > width(own) ? other : own;
}

bool PrinterHasOutput(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty();
}

Result PrintWidget(QWidget* window, QPrinter* printer) {
    if (!window || !printer)
        return Result::failure(QStringLiteral("nessuna stampante"));
    const QSize size = window->size();
    if (size.isEmpty())
        return Result::failure(QStringLiteral("la finestra non ha un'immagine"));
    const QPicture picture = recordWindow(window);
    const QPageLayout::Orientation own = printer->pageLayout().orientation();
    printer->setPageOrientation(OrientationFor(QSizeF(size), *printer));
    const Result printed = drawOnPrinter(picture, size, printer);
    printer->setPageOrientation(own);
    return printed;
}

void PrintWindow(QWidget* window) {
    QPrinter* printer = MainPrinter();
    if (!window || !printer)
        return;
    // With no printer, a printer of its own for the PDF file, on the main printer's paper, so the
    // next print asks again. The file is asked for before the chart changes colour.
    std::unique_ptr<QPrinter> pdf;
    if (!PrinterHasOutput(*printer)) {
        const QString path = askPdfFile(window);
        if (path.isEmpty())
            return;
        pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        pdf->setOutputFileName(path);
        pdf->setPageLayout(printer->pageLayout());
        printer = pdf.get();
    }
    // The job bears the window's caption; the printer's own name for a file stays for its set-up.
    const QString docName = printer->docName();
    printer->setDocName(window->windowTitle());
    Result printed;
    {
        const PaperPalette paper(chartIn(window));
        printed = PrintWidget(window, printer);
    }
    printer->setDocName(docName);
    if (!printed)
        ShowError(QStringLiteral("stampa non riuscita, ") + printed.error());
}
