#pragma once
// What the rest of the program may reach of the main window: its first status
// panel, its progress bar, its pointer and its widget. The main window library
// implements it; core and the tests only see this interface.

#include <QString>

class QPrinter;
class QWidget;

class MainFormHost {
public:
    virtual ~MainFormHost() = default;
    virtual QWidget* widget() = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    virtual void setProgress(int value) = 0;
    virtual int progress() const = 0;
    // Shows the progress bar as busy, for a step whose length is unknown, until the next setProgress.
    virtual void setProgressBusy() {}
    // Whether the bar is busy now, and how many times it has been set (a value or busy): who made it
    // busy tells by the count whether anything has set it since. A host without a busy bar says 0.
    virtual bool progressBusy() const { return false; }
    virtual quint64 progressSets() const { return 0; }
    // Paints the status bar and progress bar now, without handling any input.
    virtual void repaintStatus() = 0;
    // Places a window inside the frame and shows it (a host without a frame shows it alone).
    virtual void addChildWindow(QWidget* window);
    // Brings a window of the frame to the front; false when it is not one of the frame's.
    virtual bool activateChildWindow(QWidget*) { return false; }
    // The one printer of the program (chosen by the printer set-up); nullptr when there is none.
    virtual QPrinter* printer() { return nullptr; }
};
