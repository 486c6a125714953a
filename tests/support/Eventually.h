// Waiting for what another thread or process brings about, with a deadline instead of a
// fixed sleep.
#pragma once

#include <chrono>
#include <thread>

// Whether `done()` became true within 30 s; asks again every millisecond.
template <class F> bool Eventually(F done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
