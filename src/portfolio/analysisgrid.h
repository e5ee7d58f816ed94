#pragma once
// The read-only grids of the analysis windows: cells with their own colours and alignment, and
// the copy of the selection to the clipboard at every selection change.

#include "archive/securitycard.h"
#include "core/result.h"

#include <QColor>
#include <QSqlDatabase>
#include <QString>
#include <optional>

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
// At the window's first showing, widens the window, its grid and what lies across the upright line
// at `cut` (pixels from the window's left) by what the grid's columns need beyond its width, as far
// as the frame allows; what lies right of the line moves right. The window's controls stand in fixed
// places, so it cannot grow by itself.
void WidenForGridColumns(QWidget* window, QTableWidget* grid, int cut);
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

struct SecurityNamesRead {
    Result result;
    std::optional<ArchiveSecurity> names; // none: no such security
    // "di Alfa", the security as a message names it: by the name read, else by `shownName` (the name the
    // window shows for it), else "del titolo scelto".
    QString words(const QString& shownName = QString()) const;
};
SecurityNamesRead ReadSecurityNames(QSqlDatabase db, qint32 securityRN);

// A security analysis whose reads failed, naming what it could not read: one loading does not open
// (RefuseWindowLoad); one open stays on the security it shows, current again (a pick made another
// current already), and says so. `reason` empty: another copy's lock.
void RefuseSecurityAnalysis(QWidget* window, bool loading, qint32 shownSecurity, const QString& what,
                            const QString& reason);

// "del Portafoglio Pensione", the active portfolio as a message names it ("del Portafoglio attivo"
// without a name).
QString ActivePortfolioWords();

// The security's Nome, Paniere and Tipo, one field under the other beside their captions.
struct SecurityFields {
    QLineEdit* nome = nullptr;
    QLineEdit* paniere = nullptr;
    QLineEdit* tipo = nullptr;

    void create(QWidget* frame, int fieldWidthTwips, int rowTwips);
    // Fills the fields from a security's row; they keep their texts when there is none.
    void show(const std::optional<ArchiveSecurity>& names);
};
