#pragma once
// One alarm on screen: the picture of its kind, its text and "&Chiudi". Every alarm gets a window
// of its own, without owner and not modal, that deletes itself when closed.

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

class f_alarm : public QDialog {
    Q_OBJECT
public:
    f_alarm();

    QLabel* image1 = nullptr; // take profit
    QLabel* image2 = nullptr; // stop loss
    QLabel* image3 = nullptr; // trendline broken downward
    QLabel* image4 = nullptr; // trendline broken upward
    QLabel* msgtext = nullptr;
    QPushButton* cmdChiudi = nullptr;

    void cmdChiudi_Click();
    // Shows the text whole: in the window as designed where it fits, else in a box grown, within
    // the screen, to hold it; a text taller than the screen scrolls in a box of the screen's height.
    void setMessage(const QString& text);
    QScrollArea* textScroll = nullptr; // holds msgtext once the text scrolls

private:
    void Form_Load();
    // The size of the text's box (its frame included) that holds the text wrapped at `width`.
    QSize textSizeAt(int width) const;
};

// Opens a new alarm window with the text, the caption and the picture of the kind (0 stop loss,
// 1 take profit, 2 trendline broken downward, 3 upward; another kind keeps the window's own
// picture) and returns at once. Loading the window plays "ding.wav" of the data folder.
void ShowAlarm(const QString& text, const QString& caption, qint16 kind);
