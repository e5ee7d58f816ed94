#pragma once
// The splash window shown while the program starts.

#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;

    void Form_Load();
    // Shows the window and returns once it is on screen and painted, so that a wait that
    // handles no input after it still shows the whole window.
    void showPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label in the given colour (0xBBGGRR: blue in the high byte, as the program's stored colours), in
// the program's font at the given size.
QLabel* MakeProductLabel(QWidget* parent, const char* name, const QString& text, double points, bool bold,
                         unsigned bgr);
