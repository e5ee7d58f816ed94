// The caps-lock state read from the X server's keyboard indicators, on a virtual X server.

#include "core/capslock.h"

#include <QGuiApplication>
#include <QTest>

#include <X11/XKBlib.h>

class TestCapsLock : public QObject {
    Q_OBJECT
private slots:
    void followsTheLockedModifier() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->display())
            QSKIP("not on an X server");
        Display* display = x11->display();
        QVERIFY(CapsLockState().has_value());
        // Each pass locks or unlocks the core keyboard's Lock modifier and flushes the request
        // with XSync. It then polls until CapsLockState reports the same state. The states
        // alternate twice, so a reading stuck on one value fails.
        for (const bool on : {true, false, true, false}) {
            XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
            XSync(display, False);
            QTRY_VERIFY(CapsLockState() == std::optional<bool>(on));
        }
    }
};

QTEST_MAIN(TestCapsLock)
#include "tst_capslock.moc"
