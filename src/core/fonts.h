#pragma once
// One family for all the program's texts: the application font's, which is the desktop's
// sans-serif. A window designed with a named family ("Arial", "MS Sans Serif", "Small Fonts") takes
// this font in its place at the size and weight it was designed with: asking the font configuration
// for the named family may give a metric twin or the family itself, and so a second face.

#include <QFont>

QFont ProgramFont(qreal points, bool bold = false);

// The smallest type the program draws a text in. A read-out that makes its type smaller to show a
// long text whole stops here; below it a text moves, wraps or gives way (fewer tick numbers).
constexpr qreal SmallestReadablePoints = 7;
