#pragma once
// The caps-lock state as the window system keeps it, where it can tell.

#include <optional>

// On or off from the X server's keyboard indicators; nothing where the platform cannot tell
// (another window system, no server, offscreen).
std::optional<bool> CapsLockState();
