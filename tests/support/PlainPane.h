// The dump pane written out the long way, as a reference for the pane store: the whole
// text as one UTF-16 string with "\r\n" breaks, one colour per character, and for each
// row the 16 bytes it was loaded from while it is an untouched dump line. It keeps the
// text limit as the store does. Shared by the tests and the fuzz harness, so both hold
// the store to one plain model.
#pragma once

#include "PaneStore.h"
#include "TextDocument.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Text with every line break ("\r\n", "\n" or "\r") written as "\r\n".
inline std::u16string PlainBreaks(const QString& text)
{
    std::u16string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

struct TPlainPane
{
    using TBytes = std::array<std::uint8_t, 16>;

    std::u16string Text;
    std::vector<TColor> Colours;
    // Per row: whether it is an untouched dump line, and its bytes if so.
    std::vector<bool> Dump{false};
    std::vector<TBytes> Bytes{TBytes{}};
    // Row starts, remade after every change of text.
    std::vector<std::int64_t> Starts{0};
    std::int64_t Limit = TPaneStore::kDefaultTextLimit;

    std::int64_t Len() const { return static_cast<std::int64_t>(Text.size()); }
    std::int64_t Rows() const { return static_cast<std::int64_t>(Starts.size()); }
    std::int64_t Start(std::int64_t r) const { return Starts[static_cast<std::size_t>(r)]; }
    std::int64_t RowLen(std::int64_t r) const
    {
        return (r + 1 < Rows() ? Start(r + 1) - 2 : Len()) - Start(r);
    }
    QString Row(std::int64_t r) const
    {
        return QString::fromStdU16String(
            Text.substr(static_cast<std::size_t>(Start(r)), static_cast<std::size_t>(RowLen(r))));
    }
    std::int64_t Count() const { return Rows() - 1 + (RowLen(Rows() - 1) > 0 ? 1 : 0); }
    bool IsBreak(std::int64_t p) const
    {
        const char16_t c = Text[static_cast<std::size_t>(p)];
        return c == u'\r' || c == u'\n';
    }
    TColor ColourOf(std::int64_t p) const { return Colours[static_cast<std::size_t>(p)]; }

    TTextPos Clamp(TTextPos p) const
    {
        TTextPos r{std::clamp<std::int64_t>(p.Row, 0, Rows() - 1), 0};
        r.Column =
            p.Row >= Rows() ? RowLen(r.Row) : std::clamp<std::int64_t>(p.Column, 0, RowLen(r.Row));
        return r;
    }
    std::int64_t PositionOf(TTextPos p) const
    {
        p = Clamp(p);
        return Start(p.Row) + p.Column;
    }
    TTextPos PosOf(std::int64_t pos) const
    {
        pos = std::clamp<std::int64_t>(pos, 0, Len());
        const auto row = std::upper_bound(Starts.begin(), Starts.end(), pos) - Starts.begin() - 1;
        return {row, std::min(pos - Start(row), RowLen(row))};
    }

    // Appends a line; `dump` (16 bytes) makes it a dump line unless it first has to end
    // a typed tail. False (and nothing changed) when the limit refuses it.
    bool Add(const QString& line, const std::uint8_t* dump = nullptr)
    {
        const bool endTail = RowLen(Rows() - 1) > 0;
        std::u16string added = (endTail ? u"\r\n" : u"") + PlainBreaks(line) + u"\r\n";
        if (Len() + static_cast<std::int64_t>(added.size()) > Limit) {
            return false;
        }
        const std::int64_t firstNew = Rows() - 1 + (endTail ? 1 : 0);
        Insert(Len(), added);
        Dump.resize(Starts.size(), false);
        Bytes.resize(Starts.size());
        if (dump != nullptr && !endTail) {
            Dump[static_cast<std::size_t>(firstNew)] = true;
            std::copy_n(dump, 16, Bytes[static_cast<std::size_t>(firstNew)].begin());
        }
        return true;
    }

    // Returns the position after the inserted text.
    TTextPos Replace(TTextPos from, TTextPos to, const QString& text)
    {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from) {
            std::swap(from, to);
        }
        const std::u16string ins = PlainBreaks(text);
        const std::int64_t a = PositionOf(from);
        const std::int64_t b = PositionOf(to);
        // An edit that does not grow the text is always taken, so that a text over a
        // lowered limit can still be cut down.
        const auto inserted = static_cast<std::int64_t>(ins.size());
        if ((inserted > b - a && Len() - (b - a) + inserted > Limit) || (a == b && ins.empty())) {
            return from;
        }
        Text.erase(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        Colours.erase(Colours.begin() + a, Colours.begin() + b);
        const auto breaks = std::count(ins.begin(), ins.end(), u'\n');
        Dump.erase(Dump.begin() + from.Row, Dump.begin() + to.Row + 1);
        Dump.insert(Dump.begin() + from.Row, static_cast<std::size_t>(breaks + 1), false);
        Bytes.erase(Bytes.begin() + from.Row, Bytes.begin() + to.Row + 1);
        Bytes.insert(Bytes.begin() + from.Row, static_cast<std::size_t>(breaks + 1), TBytes{});
        Insert(a, ins);
        return PosOf(a + inserted);
    }

    // Whether any visible colour changed.
    bool SetColor(std::int64_t start, std::int64_t length, TColor c)
    {
        start = std::max<std::int64_t>(start, 0);
        if (length <= 0 || start >= Len()) {
            return false;
        }
        const std::int64_t end = length > Len() - start ? Len() : start + length;
        bool changed = false;
        for (std::int64_t i = start; i < end; ++i) {
            changed = changed || (!IsBreak(i) && ColourOf(i) != c);
            Colours[static_cast<std::size_t>(i)] = c;
        }
        return changed;
    }

    // The coloured runs of a row, as a store reports them.
    void RowColours(std::int64_t r, std::vector<TColourSpan>& out) const
    {
        out.clear();
        for (std::int64_t c = 0; c < RowLen(r); ++c) {
            const TColor col = ColourOf(Start(r) + c);
            if (col == clDefault) {
                continue;
            }
            if (!out.empty() && out.back().Color == col &&
                out.back().Start + out.back().Length == c) {
                ++out.back().Length;
            } else {
                out.push_back({c, 1, col});
            }
        }
    }

    void Clear()
    {
        Text.clear();
        Colours.clear();
        Dump.assign(1, false);
        Bytes.assign(1, TBytes{});
        Reindex();
    }

private:
    void Reindex()
    {
        Starts.assign(1, 0);
        for (std::size_t i = 0; i + 1 < Text.size(); ++i) {
            if (Text[i] == u'\r' && Text[i + 1] == u'\n') {
                Starts.push_back(static_cast<std::int64_t>(i) + 2);
            }
        }
    }
    void Insert(std::int64_t at, const std::u16string& s)
    {
        Text.insert(static_cast<std::size_t>(at), s);
        Colours.insert(Colours.begin() + at, s.size(), clDefault);
        Reindex();
    }
};
