#include "core/seams.h"
#include "core/qtseams.h"

namespace {
std::unique_ptr<Dialogs> gDialogs;
std::unique_ptr<Clock> gClock;
std::unique_ptr<Shell> gShell;
std::unique_ptr<SoundPlayer> gSound;
std::unique_ptr<HttpFetcher> gHttp;
} // namespace

namespace Seams {
Dialogs& dialogs() {
    if (!gDialogs)
        gDialogs = std::make_unique<QtDialogs>();
    return *gDialogs;
}
Clock& clock() {
    if (!gClock)
        gClock = std::make_unique<SystemClock>();
    return *gClock;
}
Shell& shell() {
    if (!gShell)
        gShell = std::make_unique<DesktopShell>();
    return *gShell;
}
SoundPlayer& sound() {
    if (!gSound)
        gSound = std::make_unique<QtSoundPlayer>();
    return *gSound;
}
HttpFetcher& http() {
    if (!gHttp)
        gHttp = std::make_unique<QtHttpFetcher>();
    return *gHttp;
}
void setDialogs(std::unique_ptr<Dialogs> d) { gDialogs = std::move(d); }
void setClock(std::unique_ptr<Clock> c) { gClock = std::move(c); }
void setShell(std::unique_ptr<Shell> s) { gShell = std::move(s); }
void setSoundPlayer(std::unique_ptr<SoundPlayer> p) { gSound = std::move(p); }
void setHttpFetcher(std::unique_ptr<HttpFetcher> h) { gHttp = std::move(h); }
void useQtImplementations() {
    gDialogs = std::make_unique<QtDialogs>();
    gClock = std::make_unique<SystemClock>();
    gShell = std::make_unique<DesktopShell>();
    gSound = std::make_unique<QtSoundPlayer>();
    gHttp = std::make_unique<QtHttpFetcher>();
}
} // namespace Seams
