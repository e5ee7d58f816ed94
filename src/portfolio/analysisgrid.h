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

// An analysis grid: Arial 8.25, no editing, a fixed first row (and first column when asked),
// widths in twips as the layout gives them.
void SetUpAnalysisGrid(QTableWidget* grid, const QList<int>& widthsTwips, bool fixedFirstColumn);
// Widens the columns wider than a twip to show their texts whole, never below the layout's width;
// the grid scrolls sideways where they need more than its width.
void FitGridColumns(QTableWidget* grid, const QList<int>& widthsTwips);
// A cell's text; empty for a cell never written.
QString GridCellText(const QTableWidget* grid, int row, int column);
void SetGridCell(QTableWidget* grid, int row, int column, const QString& text, const QColor& colour,
                 const QColor& background, Qt::Alignment alignment);

// Copies the selection to GridClipText and the clipboard whenever it changes, except while
// `*filling` is true.
void InstallGridClip(QTableWidget* grid, const bool* filling);

class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// The grids' colours.
namespace GridColour {
inline const QColor Blue(0, 0, 128);
inline const QColor White(255, 255, 255);
inline const QColor Cream(255, 255, 230);
inline const QColor DeepCream(255, 255, 185);
} // namespace GridColour

// A place laid out in twips, at 15 twips a pixel.
QRect TwipsRect(int x, int y, int w, int h);
// A frame with its bold coloured title.
QGroupBox* AnalysisFrame(QWidget* parent, const QString& title, const QColor& colour, const QRect& at);
// A bordered read-only field on the tooltip background, and its caption.
QLineEdit* AnalysisField(QWidget* parent, const QRect& at);
QLabel* AnalysisCaption(QWidget* parent, const QString& text, const QRect& at);

// The security's Nome, Paniere and Tipo, one field under the other beside their captions.
struct SecurityFields {
    QLineEdit* nome = nullptr;
    QLineEdit* paniere = nullptr;
    QLineEdit* tipo = nullptr;

    void create(QWidget* frame, int fieldWidthTwips, int rowTwips);
    // Fills the fields from the security's row; they keep their texts when there is none.
    void show(qint32 securityRN);
};
