#pragma once
// The tree of the security chooser, as rules: the nodes in the order in which the window adds
// them, so that a node's place in the list is its index (ChosenNodeIndex).

#include "core/chooser.h"

#include <QSqlDatabase>

// The text of the basket node of the securities without a basket (Null).
inline constexpr char kNoBasket[] = "(Non Specificato)";

// Picture positions of the chooser's image list.
namespace ChooserImage {
inline constexpr int OpenGroup = 1; // an expanded group; every basket and "Elenco Tipologie"
inline constexpr int Share = 2;
inline constexpr int Trading = 3; // any security flagged for trading
inline constexpr int Index = 9;
inline constexpr int ClosedGroup = 10;
inline constexpr int Currency = 11;
inline constexpr int Fund = 18;
inline constexpr int SpecialGroup = 20; // the portfolio's members and the trading list
} // namespace ChooserImage

// The groups in order: the active portfolio's members ("p"), the shares by basket ("a"), the
// indices ("i"), the currencies ("v"), the funds ("f") alphabetically ("fa") and by basket
// ("ft"), the securities flagged for trading ("trad"). A group whose query fails stays empty.
// A basket node lists the securities whose stored basket is its own (without regard to case,
// blanks included); the securities whose basket is Null have the node kNoBasket, in its place
// in the basket order (first: "ar1" or "if1").
QList<ChooserNode> BuildChooserTree(QSqlDatabase db, qint32 activePortfolioRN);

// The group keys whose picture follows their open or closed state.
bool ChooserGroupShowsState(const QString& key);
