#pragma once
// The rules of the chart options dialog f_prefer, without widgets: the one table that binds each
// of its 147 controls to a key of the chart settings, the word lists of its drop-down lists, how a
// setting is shown in a box and how a box's text is stored back, the pickers behind the security
// and date boxes, and the security list models (".lst").

#include "core/settingsfile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The dialog's eleven control arrays, in the order the dialog loads them.
enum class OptionArray { color, color2, color3, check, check2, text, text2, text3, combo, combo2, combo3 };

enum class WordList {
    None,
    FrameStyles,
    LegendPositions,
    TickStyles,
    DataKinds,
    MultiChartDataKinds,
    MissingModes,
    LineEnds,
    PenStyles,
    SymbolTypes
};

struct ChartOptionBinding {
    OptionArray array;
    int index;
    const char16_t* key;   // the settings key the control shows
    ChartFieldKind shown;  // how the control shows it (a Decimal box holds a Y-scale limit)
    WordList words = WordList::None;
};

// One row per control, in loading order: colours, check boxes, text boxes, then lists, each array
// by index. The two keys of the multiple chart's line style and ends have no row.
const std::vector<ChartOptionBinding>& ChartOptionBindings();
// The items of a word list, in the order the list shows them.
const QStringList& WordListItems(WordList list);
// The item a stored word selects: the upper-cased word's exact match, else the last item.
int StoredWordIndex(const QStringList& items, const QString& stored);

// The text a box shows for its member: integers in digits, Y-scale limits with a point (at most
// seven significant digits, no trailing zeros), dates "dd/MM/yyyy", a typed multiple-chart date
// in that form when it reads as a date, else as typed; texts unchanged.
QString OptionText(ChartFieldKind kind, const ChartFieldMember& member);
// Stores a box's text into its member by the way it is shown; false (the member unchanged) when
// the text does not convert. Numbers are read by ReadTypedNumber (the comma as decimal separator):
// integers by ReadTypedWholeNumber, a fraction going to the even neighbour, within 16 bits; a
// Y-scale limit as typed, 0 for an emptied box; study dates are read by ReadTypedDate; a multiple-chart date is kept as typed
// unless the box still shows the member's own text; texts are stored untrimmed.
bool StoreOptionText(ChartFieldKind kind, const QString& text, const ChartFieldMember& member);

// The tab f_prefer shows first for a ChartDialogMode: 1 → 0, 2 → 3, 3 → 4, 4 → 5, else 0.
int InitialOptionsTab(qint16 mode);

// What a double-click on a text2 or text3 box asks for.
struct OptionPicker {
    enum class Kind { None, Chooser, Calendar };
    Kind kind = Kind::None;
    qint16 code = 0; // ChooserCallerCode or CalendarCallerCode
};
OptionPicker PickerOfBox(OptionArray array, int index);

// A security box pair: the array and the indexes of its basket and name boxes.
struct SecurityBoxPair {
    OptionArray array;
    int basket;
    int name;
};
// The pair that answers a chooser code (1, 2, 3-10, 15-18), or none.
std::optional<SecurityBoxPair> PairOfChooserCode(qint16 code);
// The chooser codes of the dialog, in pair order.
QList<qint16> OptionChooserCodes();
// Multiple-chart security k (1-12).
SecurityBoxPair MultiChartPair(int k);

// ---- Security list models ----

struct SecurityListPair {
    QString basket;
    QString name;
    bool operator==(const SecurityListPair&) const = default;
};
inline constexpr int SecurityListPairs = 12;
// Twelve lines "basket;name", each ending CR LF, in Windows-1252.
QByteArray FormatSecurityListModel(const std::array<SecurityListPair, SecurityListPairs>& pairs);
// The used lines of a model, at most twelve: a line (ended by CR, CR LF or LF) is used when it is
// not blank and holds a ";"; it splits at its first ";", nothing trimmed.
QList<SecurityListPair> ParseSecurityListModel(const QByteArray& bytes);
// Far above twelve pairs of names; a larger file is refused unread.
inline constexpr qint64 MaxSecurityListModelBytes = 1024 * 1024;
