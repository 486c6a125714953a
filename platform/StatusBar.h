// TStatusBar: a status bar of fixed-width panels with texts, the last one reaching to
// the right end, and a size grip.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class TStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Sets the panels' widths (pixels); texts start empty.
    void SetPanelWidths(const std::vector<int>& widths);
    QString PanelText(int i) const { return FPanels.at(static_cast<std::size_t>(i)).Text; }
    void SetPanelText(int i, const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TPanel
    {
        int Width;
        QString Text;
    };
    std::vector<TPanel> FPanels;
};
