// TProgressBar: a progress bar whose Min, Max and Position are 64-bit values kept by
// the bar itself. The picture follows them only when the event loop runs (the bar
// registers with the application object's pump), so a loop that sets Position
// millions of times pays for a store, not a repaint.
//
// Position is not range-checked: it may pass Max (it is drawn full). A Max below Min
// raises EInvalidOperation "プロパティ TProgressBar の範囲を超えています" and changes nothing.
#pragma once

#include <QWidget>
#include <cstdint>

class QProgressBar;

class TProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    std::int64_t Max() const { return FMax; }
    std::int64_t Position() const { return FPosition; }
    void SetMin(std::int64_t value);
    void SetMax(std::int64_t value);
    void SetPosition(std::int64_t value) { FPosition = value; }

    // The shown value, 0 to kSteps: (Position - Min) / (Max - Min), clamped.
    static constexpr int kSteps = 10000;
    int ShownValue() const;
    // Brings the picture up to date with the values (the pump calls this).
    void Sync();

private:
    std::int64_t FMin = 0;
    std::int64_t FMax = 100;
    std::int64_t FPosition = 0;
    QProgressBar* FBar;
};
