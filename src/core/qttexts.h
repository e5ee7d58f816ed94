#pragma once
// Qt's own texts (the buttons of message boxes and of the standard dialogs) in Italian, like the
// rest of the program.

// Loads and installs them once; false when the system has no Italian Qt texts, which leaves
// Qt's English ones.
bool InstallItalianQtTexts();
