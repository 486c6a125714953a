// The operation log written out the long way, as a reference for the log store: the
// heading, each message formatted directly, and the rows as a plain vector. Shared by
// the tests and the fuzz harness, so both hold the store to one plain model.
#pragma once

#include "LogStamp.h"
#include "LogStore.h"
#include "TextDocument.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

inline QString PlainHeading()
{
    return QString(10, u'*') + QString::fromUtf16(u"ログ") + QChar(0x3000) +
           QString::fromUtf16(u"ウインドウ") + QString(15, u'*');
}

inline QString PlainStamp(const TLogStamp& s)
{
    return QString::fromUtf16(u"%1年%2月%3日 %4時%5分%6秒 ")
        .arg(s.Year)
        .arg(s.Month)
        .arg(s.Day)
        .arg(s.Hour)
        .arg(s.Minute)
        .arg(s.Second);
}

// The message of a record. A line's addresses wrap as unsigned 64-bit numbers,
// whatever the line.
inline QString PlainMessage(TLogKind kind, std::int64_t line)
{
    const auto hex6 = [](std::uint64_t v) {
        return QString::number(v, 16).toUpper().rightJustified(6, u'0');
    };
    const std::uint64_t start = static_cast<std::uint64_t>(line) * 16u;
    const QString range = hex6(start) + u'-' + hex6(start + 16u);
    switch (kind) {
    case TLogKind::CompareStart: return QString::fromUtf16(u"比較を開始します。");
    case TLogKind::LineDiffer: return QString::fromUtf16(u"不一致です。 アドレス(hex)") + range;
    case TLogKind::LineAgree: return QString::fromUtf16(u"一致しています。 アドレス(Hex)") + range;
    case TLogKind::CompareEnd: return QString::fromUtf16(u"比較終了しました。");
    case TLogKind::Cancelled: return QString::fromUtf16(u"操作はユーザーにより取り消されました。");
    }
    return {};
}

// Pieces between "\r\n", "\n" or "\r".
inline std::vector<QString> PlainSplit(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    std::vector<QString> out;
    for (const QString& piece : t.split(u'\n')) {
        out.push_back(piece);
    }
    return out;
}

// The log as rows; the last one is the row without a break.
struct TPlainLog
{
    std::vector<QString> Rows{PlainHeading(), QString()};

    std::int64_t Last() const { return static_cast<std::int64_t>(Rows.size()) - 1; }
    const QString& Row(std::int64_t r) const { return Rows[static_cast<std::size_t>(r)]; }

    void Add(const QString& entry)
    {
        if (!Rows.back().isEmpty()) {
            Rows.emplace_back();
        }
        for (const QString& piece : PlainSplit(entry)) {
            Rows.insert(Rows.end() - 1, piece);
        }
    }

    TTextPos Clamp(TTextPos p) const
    {
        if (p.Row > Last()) {
            return {Last(), Rows.back().size()};
        }
        p.Row = std::max<std::int64_t>(p.Row, 0);
        p.Column = std::clamp<std::int64_t>(p.Column, 0, Row(p.Row).size());
        return p;
    }

    QString Text(TTextPos from, TTextPos to) const
    {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from) {
            std::swap(from, to);
        }
        QString all;
        for (std::int64_t r = from.Row; r <= to.Row; ++r) {
            all += Row(r);
            if (r < to.Row) {
                all += QStringLiteral("\r\n");
            }
        }
        const std::int64_t endInAll = all.size() - (Row(to.Row).size() - to.Column);
        return all.mid(from.Column, endInAll - from.Column);
    }

    // Returns the position after the inserted text.
    TTextPos Replace(TTextPos from, TTextPos to, const QString& text)
    {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from) {
            std::swap(from, to);
        }
        const std::vector<QString> inserted = PlainSplit(text);
        const std::vector<QString> pieces =
            PlainSplit(Row(from.Row).left(from.Column) + text + Row(to.Row).mid(to.Column));
        Rows.erase(Rows.begin() + from.Row, Rows.begin() + to.Row + 1);
        Rows.insert(Rows.begin() + from.Row, pieces.begin(), pieces.end());
        const auto n = static_cast<std::int64_t>(inserted.size());
        if (n == 1) {
            return {from.Row, from.Column + text.size()};
        }
        return {from.Row + n - 1, inserted.back().size()};
    }
};
