#pragma once
// Text typed as a person types it: each character a key press and release sent to the platform
// window, which hands it to the widget with the focus.

#include <QStringView>
#include <QTest>
#include <QWindow>

inline void TypeInWindow(QWindow* window, QStringView text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Retypes the current cell of the grid with the focus: F2 opens its editor, its text is selected and
// erased, `typed` typed and Enter ends the edit.
inline void RetypeCurrentCell(QWindow* window, QStringView typed) {
    QTest::keyClick(window, Qt::Key_F2);
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
    TypeInWindow(window, typed);
    QTest::keyClick(window, Qt::Key_Return);
}

// The typed numbers of an Italian user and what each must store (NaN: refused, as it could be read
// more than one way): the rows of a test's _data function, columns "typed" and "value".
inline void AddTypedNumberRows() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("0,045") << QStringLiteral("0,045") << 0.045;
    QTest::newRow("12,5") << QStringLiteral("12,5") << 12.5;
    QTest::newRow("12.5") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("1,234") << QStringLiteral("1,234") << qQNaN(); // 1.234, or 1234 as the grids show it
    QTest::newRow("1.234,5") << QStringLiteral("1.234,5") << 1234.5;
    QTest::newRow("1,234.5") << QStringLiteral("1,234.5") << 1234.5;
    QTest::newRow(",5") << QStringLiteral(",5") << 0.5;
    QTest::newRow("5,") << QStringLiteral("5,") << 5.0;
    QTest::newRow("1,2,3") << QStringLiteral("1,2,3") << qQNaN();
}
