// TStatusBar: a status bar of fixed-width panels with texts, the last one reaching to
// the right end, and a size grip.
//
// Assistive technology reads it as a status bar with one child per panel: a label whose
// name is the panel's name and whose text is the panel's text.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class TStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Sets the panels' widths (pixels); texts and names start empty.
    void SetPanelWidths(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    QString PanelText(int i) const { return FPanels.at(static_cast<std::size_t>(i)).Text; }
    void SetPanelText(int i, const QString& text);
    // What assistive technology calls a panel; never shown.
    QString PanelName(int i) const { return FPanels.at(static_cast<std::size_t>(i)).Name; }
    void SetPanelName(int i, const QString& name);
    // The panel's frame, in the bar's coordinates.
    QRect PanelRect(int i) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TPanel
    {
        int Width;
        QString Text;
        QString Name;
    };
    std::vector<TPanel> FPanels;
};
