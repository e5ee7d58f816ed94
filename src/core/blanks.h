#pragma once
// Blanks around a text stored or typed by the user: only the blank character counts, so a tab
// or another space character stays part of the text.

#include <QString>

QString TrimBlanks(const QString& text);
