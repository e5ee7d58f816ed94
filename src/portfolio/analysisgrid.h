#pragma once
// The read-only grids of the analysis windows: cells with their own colours and alignment, and
// the copy of the selection to the clipboard at every selection change.

#include <QColor>
#include <QString>

class QTableWidget;

inline constexpr int kGridClipLimit = 64000;

// The text itself, or the empty text when it is longer than the limit.
QString LimitedClipText(const QString& text);
// The selection's cells, separated by tabs, rows by carriage returns.
QString SelectionClipText(const QTableWidget& grid);

// An analysis grid: no editing, a fixed first row (and first column when asked), widths in
// twips as the layout gives them.
void SetUpAnalysisGrid(QTableWidget* grid, const QList<int>& widthsTwips, bool fixedFirstColumn);
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text, const QColor& colour,
                 const QColor& background, Qt::Alignment alignment);

// Copies the selection to GridClipText and the clipboard whenever it changes, except while
// `*filling` is true.
void InstallGridClip(QTableWidget* grid, const bool* filling);
