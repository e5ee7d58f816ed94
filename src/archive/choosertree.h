#pragma once
// The tree of the security chooser, as rules: the nodes in the order in which the window adds
// them, so that a node's place in the list is its index (ChosenNodeIndex).

#include "core/chooser.h"

#include <QSqlDatabase>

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
// ("ft"), the securities flagged for trading ("trad"). A group whose query fails stays empty;
// a basket that is Null gets no node but still takes its basket number ("ar2" after it).
QList<ChooserNode> BuildChooserTree(QSqlDatabase db, qint32 activePortfolioRN);

// The group keys whose picture follows their open or closed state.
bool ChooserGroupShowsState(const QString& key);
