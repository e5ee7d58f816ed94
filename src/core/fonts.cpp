/*
 * Builds the program's font: the application font at the size and weight asked.
 */
#include "core/fonts.h"

#include <QApplication>

QFont ProgramFont(qreal points, bool bold) {
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
