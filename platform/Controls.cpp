/*
 * Sets up the forms' fonts, labels and buttons; a button's click passes through Application->Fire
 * to whatever OnClick holds.
 */
#include "Controls.h"

#include "Application.h"

#include <QFontDatabase>

QFont ProportionalFont()
{
    QFont font;
    // The families are tried in order, so the order is the preference.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(12);
    return font;
}

QFont FixedFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
                      QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    // QLabel would otherwise guess the format and could read a caption holding HTML tags as rich
    // text.
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    adjustSize(); // the label sizes itself to its text
}

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Enter clicks the button only while it has the focus: no window-level default.
    setAutoDefault(true);
    setDefault(false);
    // OnClick is read at the click, so a handler may be set or replaced after construction.
    connect(this, &QPushButton::clicked, this, [this] { Application->Fire(OnClick); });
}
