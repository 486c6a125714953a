// Prints "ready" once the window is really on the display (exposed), not after a guess of
// how long that takes; a test waits for the line before it moves the pointer there.
#pragma once

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

inline void SayReadyWhenExposed(QWidget& window)
{
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, &window] {
        if (window.windowHandle() != nullptr && window.windowHandle()->isExposed()) {
            poll->stop();
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    poll->start(20);
}
