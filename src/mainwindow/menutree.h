#pragma once
// The main window's menu tree and toolbar as data: captions, shortcuts, tip
// levels, command ids and what each entry runs. The window builds itself from
// these tables, and the tests check them.

#include <QtGlobal>
#include <span>

namespace MainMenu {

enum class Kind { Menu, EndMenu, Separator, Command };

// What an entry runs after its tip gate and its guards (portfolio, question, security pick).
enum class Run {
    None,
    Work,       // a registered command under the entry's own name
    Window,     // the registered `window`, shown as it was registered
    Cyclic,     // switches the cyclic download
    Document,   // `window` is a file of the documents folder
    OutsideUrl, // param 1 the free database, 2 the trial request
    Exit,
    ViewToolbar,
    ViewStatusBar,
    Arrange, // param: 0 cascade, 1 horizontal, 2 vertical, 3 icons
};

enum class Guard { None, PortfolioRefuse, PortfolioSilent };

// The request variable a window reads when it opens, set to the entry's `param` first.
enum class Request { None, ChartDialogMode, ChooserCallerCode };

struct Entry {
    Kind kind = Kind::Command;
    const char* name = nullptr; // entry name (`m_anaf`); the handler is name + "_Click"
    const char* caption = nullptr;
    const char* shortcut = nullptr; // Qt key sequence text, or nullptr
    qint16 level = 0;               // 0: no tip gate
    const char* id = nullptr;       // command id passed to the gate
    Run run = Run::None;
    const char* window = nullptr;
    Guard guard = Guard::None;
    bool pick = false; // plain security pick before the work or window
    qint16 param = 0;
    Request request = Request::None;
    const char* question = nullptr; // asked (default Yes) before anything else runs
};

struct ToolbarButton {
    const char* key = nullptr; // nullptr: separator
    const char* tooltip = nullptr;
    const char* entry = nullptr; // the menu entry whose handler runs; nullptr: none
    const char* icon = nullptr;  // freedesktop icon name; each command its own picture
    bool check = false;
};

std::span<const Entry> Entries();
std::span<const ToolbarButton> Toolbar();
// The entry of that name, or nullptr.
const Entry* FindEntry(const char* name);

} // namespace MainMenu
