// TPaneStore against the plainest possible pane (TPlainPane, shared with the tests): the
// whole text as one UTF-16 string with "\r\n" breaks, one colour per character, and for
// each row the 16 bytes it was loaded from while it is an untouched dump line.
//
// Input: a session of dump lines (one at a time or in bursts, full or short), text
// lines, edits, colourings (whole lines, whole cells, anything, extremes), clears and
// text-limit changes. While the text is small everything is compared after every
// step; once it grows, the rows near the change are, and everything at the end.
#include "DumpFormat.h"
#include "Exception.h"
#include "FuzzInput.h"
#include "PaneStore.h"
#include "PlainPane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using TBytes = TPlainPane::TBytes;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The dump text of n bytes, written out the long way.
std::u16string PlainDump(const std::uint8_t* bytes, int n)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string s;
    for (int i = 0; i < n; ++i) {
        s += kHex[bytes[i] >> 4];
        s += kHex[bytes[i] & 15];
        s += u' ';
    }
    return s;
}

void CheckRow(const TPaneStore& store, const TPlainPane& m, std::int64_t r)
{
    if (r < 0 || r >= m.Rows()) {
        return;
    }
    const QString row = m.Row(r);
    FUZZ_CHECK_TEXT(store.RowText(r), row);
    FUZZ_CHECK(store.RowLength(r) == row.size());
    FUZZ_CHECK_TEXT(store.Line(r), r < m.Count() ? row : QString());

    const std::uint8_t* bytes = store.DumpBytes(r);
    FUZZ_CHECK((bytes != nullptr) == m.Dump[static_cast<std::size_t>(r)]);
    if (bytes != nullptr) {
        FUZZ_CHECK(std::memcmp(bytes, m.Bytes[static_cast<std::size_t>(r)].data(), 16) == 0);
    }

    // The spans must be sorted, apart, inside the row and never the default colour;
    // then they must paint what the model has.
    std::vector<TColourSpan> spans;
    spans.push_back({-7, 7, clRed}); // RowColours replaces what it is given
    store.RowColours(r, spans);
    std::vector<TColor> painted(static_cast<std::size_t>(m.RowLen(r)), clDefault);
    std::int64_t prevEnd = 0;
    for (const TColourSpan& s : spans) {
        FUZZ_CHECK(s.Length > 0 && s.Start >= prevEnd && s.Start + s.Length <= m.RowLen(r));
        FUZZ_CHECK(s.Color != clDefault);
        std::fill_n(painted.begin() + s.Start, s.Length, s.Color);
        prevEnd = s.Start + s.Length;
    }
    const std::int64_t start = m.Start(r);
    for (std::int64_t c = 0; c < m.RowLen(r); ++c) {
        FUZZ_CHECK(painted[static_cast<std::size_t>(c)] == m.ColourOf(start + c));
    }

    for (const std::int64_t c : {kMin, std::int64_t{-1}, std::int64_t{0}, m.RowLen(r) / 2,
                                 m.RowLen(r), m.RowLen(r) + 2, kMax}) {
        FUZZ_CHECK(store.PositionOfRowColumn({r, c}) == m.PositionOf({r, c}));
    }
}

// Positions from the start of row r0 to the end of row r1 (and a little beyond).
void CheckPositions(const TPaneStore& store, const TPlainPane& m, std::int64_t r0, std::int64_t r1)
{
    r0 = std::clamp<std::int64_t>(r0, 0, m.Rows() - 1);
    r1 = std::clamp<std::int64_t>(r1, 0, m.Rows() - 1);
    const std::int64_t p0 = m.Start(r0) - (r0 == 0 ? 2 : 0);
    const std::int64_t p1 = m.Start(r1) + m.RowLen(r1) + (r1 == m.Rows() - 1 ? 2 : 1);
    for (std::int64_t p = p0; p <= p1; ++p) {
        FUZZ_CHECK(store.RowColumnOfPosition(p) == m.PosOf(p));
        const bool visible = p >= 0 && p < m.Len() && !m.IsBreak(p);
        FUZZ_CHECK(store.ColourAt(p) == (visible ? m.ColourOf(p) : clDefault));
    }
}

void CheckShape(const TPaneStore& store, const TPlainPane& m)
{
    FUZZ_CHECK(store.TextLength() == m.Len());
    FUZZ_CHECK(store.RowCount() == m.Rows());
    FUZZ_CHECK(store.Count() == m.Count());
    FUZZ_CHECK(store.TextLimit() == m.Limit);
    for (const std::int64_t i : {kMin, std::int64_t{-1}, m.Count(), m.Count() + 1, kMax}) {
        FUZZ_CHECK(store.Line(i).isEmpty());
    }
    for (const std::int64_t i : {kMin, std::int64_t{-1}, m.Rows(), kMax}) {
        FUZZ_CHECK(store.RowText(i).isEmpty());
        FUZZ_CHECK(store.RowLength(i) == 0);
        FUZZ_CHECK(store.DumpBytes(i) == nullptr);
        std::vector<TColourSpan> spans{{0, 1, clRed}};
        store.RowColours(i, spans);
        FUZZ_CHECK(spans.empty());
    }
    for (const std::int64_t p : {kMin, kMax, m.Len(), m.Len() + 1}) {
        FUZZ_CHECK(store.RowColumnOfPosition(p) == m.PosOf(p));
        FUZZ_CHECK(store.ColourAt(p) == clDefault);
    }
    FUZZ_CHECK(store.PositionOfRowColumn({kMax, 0}) == m.Len());
    FUZZ_CHECK(store.PositionOfRowColumn({kMin, kMin}) == 0);
}

void CheckAll(const TPaneStore& store, const TPlainPane& m)
{
    CheckShape(store, m);
    for (std::int64_t r = 0; r < m.Rows(); ++r) {
        CheckRow(store, m, r);
    }
    CheckPositions(store, m, 0, m.Rows() - 1);
}

QString SomeText(TFuzzInput& in)
{
    // Breaks of every kind, wide characters, a lone surrogate, and cells that look like
    // a dump line's so that a text line that reads like one must still be text.
    static const char16_t* const kPieces[] = {u"A",  u"b",      u"3 ",     u"\u3042", u"\r\n",
                                              u"\n", u"\r",     u"\xDC00", u"4D 5A ",
                                              u"00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F "};
    QString s;
    for (int n = in.Byte() % 7; n > 0; --n) {
        s += QString::fromUtf16(kPieces[in.Byte() % std::size(kPieces)]);
    }
    return s;
}

TTextPos SomePos(TFuzzInput& in, const TPlainPane& m)
{
    std::int64_t row = 0;
    switch (in.Byte() % 8) {
    case 0: row = m.Rows() - 1; break;
    case 1: row = m.Rows() + in.Below(3); break;
    case 2: row = -in.Below(3); break;
    case 3: row = in.Byte() & 1 ? kMax : kMin; break;
    default: row = in.Below(m.Rows()); break;
    }
    const std::int64_t len = row >= 0 && row < m.Rows() ? m.RowLen(row) : 0;
    std::int64_t col = in.Below(len + 4) - 2;
    if (in.Byte() % 16 == 0) {
        col = in.Byte() & 1 ? kMax : kMin;
    }
    return {row, col};
}

TColor SomeColour(TFuzzInput& in)
{
    static const TColor kColours[] = {clRed, clBlue, clRed, clBlue, clDefault, clBlack, 0x00123456u};
    return kColours[in.Byte() % std::size(kColours)];
}

void Run(TFuzzInput& in)
{
    TPaneStore store;
    TPlainPane m;
    std::uint8_t counter = 0;

    auto addDump = [&](int n, bool& refused) {
        TBytes bytes{};
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(counter++ * 37u);
        }
        bytes[0] = in.Byte();
        const bool accepted = m.Add(QString::fromStdU16String(PlainDump(bytes.data(), n)),
                                    n == 16 ? bytes.data() : nullptr);
        refused = false;
        try {
            store.AddDump(bytes.data(), n);
        } catch (const EOutOfResources& e) {
            FUZZ_CHECK_TEXT(e.Message(), QStringLiteral("RichEdit での行の挿入エラー"));
            refused = true;
        }
        FUZZ_CHECK(accepted != refused);
    };

    for (int step = 0; step < 2000 && !in.Empty(); ++step) {
        const std::uint64_t revision = store.Revision();
        const std::u16string textBefore = m.Text;
        const std::int64_t rowsBefore = m.Rows();
        bool mustTouch = false;
        // Rows to look at after the step.
        std::int64_t r0 = m.Rows() - 2;
        std::int64_t r1 = m.Rows() + 1;

        const int op = in.Byte() % 16;
        if (op < 3) {
            bool refused = false;
            const int k = in.Byte() % 4;
            addDump(k == 0 ? static_cast<int>(in.Below(17)) : 16, refused);
        } else if (op < 5) {
            // A burst, as loading a file does, sometimes ending in a short line.
            const std::int64_t lines = 1 + in.Below(300);
            const bool shortEnd = in.Byte() & 1;
            bool refused = false;
            for (std::int64_t i = 0; i < lines && !refused; ++i) {
                addDump(shortEnd && i == lines - 1 ? static_cast<int>(in.Below(16)) : 16, refused);
            }
        } else if (op < 7) {
            const QString text = SomeText(in);
            const bool accepted = m.Add(text, nullptr);
            bool refused = false;
            try {
                store.Add(text);
            } catch (const EOutOfResources& e) {
                FUZZ_CHECK_TEXT(e.Message(), QStringLiteral("RichEdit での行の挿入エラー"));
                refused = true;
            }
            FUZZ_CHECK(accepted != refused);
        } else if (op < 10) {
            const TTextPos from = SomePos(in, m);
            const TTextPos to = in.Byte() % 4 == 0 ? from : SomePos(in, m);
            const QString text = SomeText(in);
            FUZZ_CHECK(store.PositionOfRowColumn(from) == m.PositionOf(from));
            const TTextPos want = m.Replace(from, to, text);
            FUZZ_CHECK(store.Replace(from, to, text) == want);
            r0 = std::min(m.Clamp(from).Row, m.Clamp(to).Row) - 1;
            r1 = want.Row + 1;
        } else if (op < 14) {
            std::int64_t start = 0;
            std::int64_t length = 0;
            const std::int64_t row = in.Below(m.Rows());
            switch (in.Byte() % 5) {
            case 0: {
                // Whole lines, as a comparison colours agreeing lines, give or take a
                // character at the end.
                start = m.Start(row);
                length = (1 + in.Below(64)) * kDumpLineStride - 2 + in.Below(5) - 2;
                break;
            }
            case 1: {
                // Whole cells of one line.
                const std::int64_t j = in.Below(17);
                start = m.Start(row) + kDumpCellChars * j;
                length = kDumpCellChars * (in.Below(17 - j) + (in.Byte() & 1));
                break;
            }
            case 2:
                start = in.Below(m.Len() + 11) - 5;
                length = in.Below(203) - 2;
                break;
            case 3:
                start = m.Start(row) + in.Below(52);
                length = in.Below(120);
                break;
            default:
                start = in.Byte() & 1 ? kMin : in.Below(m.Len() + 1);
                length = in.Byte() & 1 ? kMax : kMin;
                break;
            }
            const TColor colour = SomeColour(in);
            mustTouch = m.SetColor(start, length, colour);
            store.SetColour(start, length, colour);
            const std::int64_t s = std::max<std::int64_t>(start, 0);
            r0 = m.PosOf(s).Row - 1;
            r1 = length > 0 ? m.PosOf(length > m.Len() - s ? m.Len() : s + length).Row + 1 : r0 + 2;
        } else if (op < 15) {
            store.Clear();
            m.Clear();
            mustTouch = true;
            r0 = 0;
            r1 = 0;
        } else {
            // The limit: near the current length (so the next line is just refused or
            // just taken), nothing, or back to the default.
            std::int64_t limit = 0;
            switch (in.Byte() % 4) {
            case 0: limit = m.Len() + in.Below(120); break;
            case 1: limit = m.Len() - in.Below(20); break;
            case 2: limit = TPaneStore::kDefaultTextLimit; break;
            default: limit = in.Byte() & 1 ? kMin : kMax; break;
            }
            store.SetTextLimit(limit);
            m.Limit = std::max<std::int64_t>(limit, 0);
            continue;
        }
        mustTouch = mustTouch || m.Text != textBefore;
        FUZZ_CHECK(!mustTouch || store.Revision() > revision);
        CheckShape(store, m);
        if (m.Len() <= 2000) {
            for (std::int64_t r = 0; r < m.Rows(); ++r) {
                CheckRow(store, m, r);
            }
            CheckPositions(store, m, 0, m.Rows() - 1);
        } else {
            r0 = std::min(r0, rowsBefore - 2);
            for (std::int64_t r = std::max<std::int64_t>(r0, 0); r <= r1 && r < m.Rows(); ++r) {
                CheckRow(store, m, r);
            }
            CheckPositions(store, m, r0, std::min(r1, r0 + 200));
            CheckRow(store, m, m.Rows() - 1);
        }
    }
    CheckAll(store, m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    Run(in);
    return 0;
}
