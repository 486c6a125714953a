#include "EditHistory.h"
#include "LogStore.h"
#include "NamedCase.h"
#include "PaneFill.h"
#include "PaneStore.h"
#include "RandomPick.h"
#include "SeenText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

const TLogStamp kStamp{2010, 3, 5, 9, 7, 2};

void ColourLikeAComparison(TPaneStore& pane, std::int64_t lines)
{
    for (std::int64_t i = 0; i < lines; ++i) {
        pane.SetCellMask(i, i % 3 == 0 ? TCellMask::Whole(clBlue) : TCellMask{0x5A5A5A5Au ^ static_cast<std::uint32_t>(i)});
    }
}

QByteArray Bytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        b[i] = static_cast<char>(i * 37 + 11);
    }
    return b;
}

struct TCase : TNamedCase
{
    std::uint32_t Seed;
    // 0: a pane keeping its bytes, 1: a pane over a file, 2: a log of many blocks.
    int Store;
};

class EditHistoryDifferential : public testing::TestWithParam<TCase>
{
};

// Random edits, undos and redos, each checked against what the document showed before:
// an undo gives back every row, colour and untouched dump line, with the text it
// restores selected; a redo gives back what the edit made.
TEST_P(EditHistoryDifferential, UndoAndRedoGiveBackEveryState)
{
    std::mt19937 rng(GetParam().Seed);
    const auto pick = RandomPick(rng);
    TPaneStore pane;
    TLogStore log;
    QTemporaryDir dir;
    TTextDocument* doc = &pane;
    switch (GetParam().Store) {
    case 0:
        CopyInto(pane, Bytes(16 * 40 + 5));
        ColourLikeAComparison(pane, 41);
        break;
    case 1: {
        QFile f(dir.filePath(QStringLiteral("dump.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes(16 * 40));
        f.close();
        LoadInto(pane, f.fileName(), 7);
        ColourLikeAComparison(pane, 40);
        break;
    }
    default:
        // Records that do not run together, so that the log spans several blocks.
        for (std::int64_t line = 0; line < 900; ++line) {
            log.AppendRecord(kStamp, line % 2 ? TLogKind::LineAgree : TLogKind::LineDiffer, line);
            if (line % 97 == 0) {
                log.Append(kStamp, QStringLiteral("ファイルを開きました"));
            }
        }
        doc = &log;
        break;
    }
    TEditHistory history(doc);

    struct TDone
    {
        TSeenText Before;
        QString Removed;
        TTextPos After;
    };
    std::vector<TDone> past;
    std::vector<TDone> future;
    const TSeenText initial = SeenText(*doc);
    // An undo must bring back the state before the edit, with the text the edit took out
    // selected; a redo the state after it, the caret after its text. Each moves the
    // edit to the other list.
    const auto undoOrRedo = [&](bool undo, int step) {
        std::vector<TDone>& source = undo ? past : future;
        std::vector<TDone>& target = undo ? future : past;
        const TSeenText before = SeenText(*doc);
        const auto selection = undo ? history.Undo() : history.Redo();
        ASSERT_EQ(selection.has_value(), !source.empty()) << "step " << step;
        if (!selection) {
            return;
        }
        TDone done = std::move(source.back());
        source.pop_back();
        ASSERT_EQ(SeenText(*doc), done.Before) << (undo ? "undo" : "redo") << " at step " << step;
        if (undo) {
            EXPECT_EQ(doc->Text(selection->Anchor, selection->Caret), done.Removed) << step;
        } else {
            EXPECT_EQ(selection->Anchor, done.After);
            EXPECT_EQ(selection->Caret, done.After);
        }
        target.push_back({before, done.Removed, done.After});
    };
    static const char16_t* const kParts[] = {u"A", u"4D ", u"\u3042", u"\r\n", u"\n"};
    for (int step = 0; step < 300; ++step) {
        const auto op = pick(0, 9);
        if (op < 5) {
            const std::int64_t rows = doc->RowCount();
            // Mostly short ranges, now and then one across many rows or everything.
            const TTextPos from{pick(0, rows), pick(0, 50)};
            TTextPos to{from.Row + pick(0, 2), pick(0, 50)};
            if (pick(0, 9) == 0) {
                to = {pick(0, rows), pick(0, 50)};
            }
            if (pick(0, 29) == 0) {
                to = {rows + 1, 0};
            }
            QString text;
            for (std::int64_t n = pick(0, 4); n > 0; --n) {
                text += QString::fromUtf16(kParts[pick(0, 4)]);
            }
            TDone done{SeenText(*doc), doc->Text(from, to), {}};
            const std::size_t steps = history.UndoSteps();
            done.After = history.Edit(from, to, text, TEditKind::Other);
            if (history.UndoSteps() > steps) {
                past.push_back(std::move(done));
                future.clear();
            } else {
                ASSERT_EQ(SeenText(*doc), done.Before) << "an edit kept as no step changed nothing";
            }
        } else {
            ASSERT_NO_FATAL_FAILURE(undoOrRedo(op < 8, step));
        }
        ASSERT_EQ(history.UndoSteps(), past.size());
        ASSERT_EQ(history.RedoSteps(), future.size());
    }
    // All the way back: the document as it was filled.
    while (!past.empty()) {
        ASSERT_NO_FATAL_FAILURE(undoOrRedo(true, -1));
    }
    EXPECT_EQ(SeenText(*doc), initial);
}

INSTANTIATE_TEST_SUITE_P(EditHistory, EditHistoryDifferential,
                         testing::Values(TCase{"PaneSeed1", 1, 0}, TCase{"PaneSeed2", 2, 0},
                                         TCase{"FileSeed3", 3, 1}, TCase{"FileSeed4", 4, 1},
                                         TCase{"LogSeed5", 5, 2}, TCase{"LogSeed6", 6, 2}),
                         TParamName());

// Typing at the advancing caret, Backspaces and Deletes of single characters each run
// together into one step; a seal (a caret move), another kind or a jump ends the run.
TEST(EditHistory, RunsOfTypingAndDeletingAreOneStepEach)
{
    TPaneStore pane;
    pane.Add(QStringLiteral("0123456789"));
    TEditHistory h(&pane);
    const auto type = [&](TTextPos at, const char* text) {
        return h.Edit(at, at, QString::fromLatin1(text), TEditKind::Typing);
    };
    TTextPos at = type({0, 2}, "a");
    at = type(at, "b");
    at = type(at, "c");
    EXPECT_EQ(pane.RowText(0), QStringLiteral("01abc23456789"));
    EXPECT_EQ(h.UndoSteps(), 1u);
    type({0, 0}, "x"); // not at the caret: a new run
    EXPECT_EQ(h.UndoSteps(), 2u);
    h.Seal();
    type({0, 1}, "y"); // at the caret, but after a move
    EXPECT_EQ(h.UndoSteps(), 3u);

    // Backspaces from the end of the row, then Deletes from its start.
    for (std::int64_t c = 15; c > 12; --c) {
        h.Edit({0, c - 1}, {0, c}, QString(), TEditKind::Backspace);
    }
    for (int i = 0; i < 2; ++i) {
        h.Edit({0, 0}, {0, 1}, QString(), TEditKind::DeleteNext);
    }
    EXPECT_EQ(pane.RowText(0), QStringLiteral("01abc23456"));
    EXPECT_EQ(h.UndoSteps(), 5u);

    const struct
    {
        const char* Row;
        TTextPos Anchor;
        TTextPos Caret;
    } undos[] = {
        {"xy01abc23456", {0, 0}, {0, 2}},  // the two Deletes, selected
        {"xy01abc23456789", {0, 12}, {0, 15}}, // the three Backspaces
        {"x01abc23456789", {0, 1}, {0, 1}},
        {"01abc23456789", {0, 0}, {0, 0}},
        {"0123456789", {0, 2}, {0, 2}},     // the run of three at once
    };
    for (const auto& u : undos) {
        const auto selection = h.Undo();
        ASSERT_TRUE(selection);
        EXPECT_EQ(pane.RowText(0), QString::fromLatin1(u.Row));
        EXPECT_EQ(selection->Anchor, u.Anchor) << u.Row;
        EXPECT_EQ(selection->Caret, u.Caret) << u.Row;
    }
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(h.Redo()->Caret, (TTextPos{0, 5}));
    EXPECT_EQ(pane.RowText(0), QStringLiteral("01abc23456789"));
}

// Appends and a Clear from elsewhere drop exactly the steps they made wrong: those that
// reach the last row (which an append moves down or ends), and every step before them.
TEST(EditHistory, ChangesFromElsewhereDropTheStepsTheyTouch)
{
    TLogStore log;
    log.Append(kStamp, QStringLiteral("一"));
    log.Append(kStamp, QStringLiteral("二"));
    TEditHistory h(&log);
    h.Edit({1, 0}, {1, 0}, QStringLiteral("A"), TEditKind::Other);
    h.Edit({2, 0}, {2, 0}, QStringLiteral("B"), TEditKind::Other);
    log.AppendRecord(kStamp, TLogKind::CompareStart);
    ASSERT_TRUE(h.CanUndo()) << "edits above the last row survive an append";
    h.Undo();
    h.Undo();
    EXPECT_FALSE(h.CanUndo());
    EXPECT_EQ(log.RowText(1), StampText(kStamp) + QStringLiteral("一"));
    EXPECT_EQ(log.RowText(3), StampText(kStamp) + QStringLiteral("比較を開始します。"));

    // Typed in the last row, then an entry ends that row: the step and all before it go.
    h.Redo();
    h.Edit({4, 0}, {4, 0}, QStringLiteral("typed"), TEditKind::Typing);
    log.AppendRecord(kStamp, TLogKind::CompareEnd);
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(log.RowText(4), QStringLiteral("typed"));

    TPaneStore pane;
    pane.Add(QStringLiteral("abc"));
    h.SetDocument(&pane);
    h.Edit({0, 0}, {0, 1}, QString(), TEditKind::Other);
    pane.Clear();
    EXPECT_FALSE(h.CanUndo());
}

TEST(EditHistory, TheOldestStepsGoFirstPastTheBound)
{
    TPaneStore pane;
    pane.Add(QString());
    TEditHistory h(&pane);
    h.SetMaxSteps(3);
    for (int i = 0; i < 5; ++i) {
        h.Edit({0, i}, {0, i}, QString::number(i), TEditKind::Other);
    }
    EXPECT_EQ(h.UndoSteps(), 3u);
    while (h.Undo()) {
    }
    EXPECT_EQ(pane.RowText(0), QStringLiteral("01"));
}

} // namespace
