/*
 * Maps a 64-bit range onto the int range of a QProgressBar. The setters only store values; Sync,
 * run before the application's pump, works out the step with ShownValue and passes it on.
 */
#include "ProgressBar.h"

#include "Application.h"
#include "Exception.h"

#include <QProgressBar>
#include <QVBoxLayout>

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent), FBar(new QProgressBar(this))
{
    FBar->setRange(0, kSteps);
    FBar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBar);
    if (Application != nullptr) {
        Application->AddBeforePump(this, [this] { Sync(); });
    }
    Sync();
}

void TProgressBar::SetMin(std::int64_t value)
{
    // Equal bounds are allowed. To go from 0..100 to 200..300, set Max first: SetMin(200) would
    // throw while Max is still 100.
    if (value > FMax) {
        throw EInvalidOperation(FormatText(QStringLiteral("プロパティ %s の範囲を超えています"),
                                           QStringLiteral("TProgressBar")));
    }
    FMin = value;
}

void TProgressBar::SetMax(std::int64_t value)
{
    if (value < FMin) {
        throw EInvalidOperation(FormatText(QStringLiteral("プロパティ %s の範囲を超えています"),
                                           QStringLiteral("TProgressBar")));
    }
    FMax = value;
}

int TProgressBar::ShownValue() const
{
    // With Min equal to Max, one of these two tests catches every position, so the division below
    // never meets a zero range.
    if (FPosition <= FMin) {
        return 0;
    }
    if (FPosition >= FMax) {
        return kSteps;
    }
    // Both differences are positive here; long double keeps sizes near 2^63 exact enough.
    const long double part = static_cast<long double>(FPosition - FMin) /
                             static_cast<long double>(FMax - FMin);
    // The fraction is cut, not rounded: position 100 in 0..300 gives 3333.
    return static_cast<int>(part * kSteps);
}

void TProgressBar::Sync()
{
    const int value = ShownValue();
    // With a range of 0..1000000, positions 210 and 290 both give step 2, so the second leaves the
    // bar alone.
    if (FBar->value() != value) {
        FBar->setValue(value);
    }
}
