#include "core/printing.h"
#include "core/mmanager.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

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

Result PrintWidgetImage(QWidget* window, QPrinter* printer) {
    if (!window || !printer)
        return Result::failure(QStringLiteral("nessuna stampante"));
    const QPixmap image = window->grab();
    if (image.isNull())
        return Result::failure(QStringLiteral("la finestra non ha un'immagine"));
    QPainter painter;
    if (!painter.begin(printer))
        return Result::failure(QStringLiteral("la stampante non risponde"));
    const QRect page = painter.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
    if (!painter.end())
        return Result::failure(QStringLiteral("stampa non completata"));
    return Result::success();
}

Result PrintWindow(QWidget* window) {
    if (!window)
        return Result::failure(QStringLiteral("nessuna finestra"));
    PaperPalette paper(chartIn(window));
    return PrintWidgetImage(window, MainPrinter());
}
