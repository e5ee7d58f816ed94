#pragma once
// The drawing and editing tools of the chart: the button that arms each, the display switch that
// must be on, its refusal, its prompts, how many clicks it takes, the button that arms it again
// after its last click and what that click stores.

#include <QtGlobal>

#include <span>

namespace ToolMode {
inline constexpr qint16 None = 0;
inline constexpr qint16 Text = 6;
inline constexpr qint16 Delete = 15;
inline constexpr qint16 Move = 17;
inline constexpr qint16 Alarm = 18;
inline constexpr qint16 Restyle = 19;
inline constexpr qint16 Level = 20; // a stop-loss or take-profit level; its switch is "SL/TP"
} // namespace ToolMode

namespace ToolRefusal {
inline constexpr char NoNewLines[] = "Con la visualizzazione delle Entit\u00e0 Grafiche disattivata non \u00e8 possibile "
                                     "inserire nuove linee, attivare la visualizzazione !!!";
inline constexpr char NoDeleting[] = "Con la visualizzazione delle Entit\u00e0 Grafiche disattivata non \u00e8 possibile "
                                     "eliminare le Entit\u00e0, attivare la visualizzazione !!!";
inline constexpr char NoNewEntities[] = "Con la visualizzazione delle Entit\u00e0 Grafiche disattivata non \u00e8 "
                                        "possibile inserire nuove Entit\u00e0, attivare la visualizzazione !!!";
inline constexpr char NoEditing[] = "Con la visualizzazione delle Entit\u00e0 Grafiche disattivata non \u00e8 possibile "
                                    "modificare le Entit\u00e0, attivare la visualizzazione !!!";
inline constexpr char NoNewLevels[] = "Con la visualizzazione degli SL e TP disattivata non \u00e8 possibile inserire "
                                      "nuovi SL o TP, attivare la visualizzazione !!!";
} // namespace ToolRefusal

struct DrawingTool {
    int button;
    qint16 mode;
    const char* code; // the entity kind stored; nullptr for the editing tools and the level
    int clicks;
    const char* refusal;
    const char* prompt; // shown when armed
    const char* second; // after the first click
    const char* third;  // after the second click
    int rearm;          // the button that arms it again after its last click; -1 none
    const char* action; // what its last click stores, as a refused write names it ("memorizzare la Linea")
};

std::span<const DrawingTool> DrawingTools();
const DrawingTool* DrawingToolOfButton(int button);
const DrawingTool* DrawingToolOfMode(qint16 mode);
