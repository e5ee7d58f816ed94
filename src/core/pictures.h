#pragma once
// Pictures. Commands show icons of the desktop's freedesktop icon theme, with breeze as the
// fallback theme, so a desktop without a theme looks the same; the program's own pictures
// (splash, About box, tip window) are SVGs built into it.

#include <QIcon>

// The theme icon of that freedesktop name; null when neither theme has it.
QIcon ThemeIcon(const char* name);
// One of the program's own pictures, by its file name in src/resources/pictures without ".svg".
QIcon ProgramPicture(const char* name);
