// TEditHistory: undo and redo of the edits a user makes in one document.
//
// Every edit goes through Edit, which makes it with the document's ReplaceKept and keeps
// the rows it took out as the store's own pieces, never as text: a step is "rows
// [First, First + Rows) stand where the cut's rows stood". Undoing swaps the cut back in
// and keeps the rows it replaces, so redoing is the same swap again, and each costs what
// the rows at its two ends cost, however many rows lie between. A document that keeps no
// cuts has no history.
//
// Characters typed one after another at the advancing caret make one step, as do
// Backspaces and Deletes of single characters in a row: a caret move (Seal), a line
// break or an edit of another kind starts a new step. Everything else (a paste, a cut,
// the deletion of a selection) is a step of its own.
//
// The history keeps at most kMaxSteps steps. A new step is charged to the memory budget;
// when the budget refuses it, or the older steps hold more than kMaxBytes, the oldest
// steps go first (the newest one last of all).
//
// Changes that others make to the document (an append, a Clear, a plain Replace) are
// seen through its UntouchedRows: steps that reach into the rows changed are dropped,
// with every step that would have to be undone after them. Not thread-safe; the
// document is not owned and must outlive the history or be replaced first.
#pragma once

#include "TextDocument.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

enum class TEditKind : std::uint8_t {
    Typing,     // characters typed at the caret
    Backspace,  // one character before the caret
    DeleteNext, // one character after the caret
    Other,
};

class TEditHistory
{
public:
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::int64_t kMaxBytes = std::int64_t{256} << 20;

    // Where the selection goes after an undo or a redo.
    struct TSelection
    {
        TTextPos Anchor;
        TTextPos Caret;
    };

    explicit TEditHistory(TTextDocument* document = nullptr);
    ~TEditHistory();
    TEditHistory(const TEditHistory&) = delete;
    TEditHistory& operator=(const TEditHistory&) = delete;

    // Forgets every step; nullptr keeps no history.
    void SetDocument(TTextDocument* document);

    // The document's Replace, kept as a step (or merged into the last one). Clears what
    // could be redone.
    TTextPos Edit(TTextPos from, TTextPos to, const QString& text, TEditKind kind);
    // The next edit starts a step of its own.
    void Seal() noexcept { FSealed = true; }

    bool CanUndo();
    bool CanRedo();
    // Undoes the last step: the text it took out comes back, selected (the anchor at its
    // start, the caret at its end). Nothing when there is nothing to undo.
    std::optional<TSelection> Undo();
    // Makes the last undone step again: the caret after the text it put in.
    std::optional<TSelection> Redo();
    void Clear();

    std::size_t UndoSteps() const { return FUndo.size(); }
    std::size_t RedoSteps() const { return FRedo.size(); }
    // Bytes held by the steps, the pieces they keep included.
    std::int64_t MemoryUsage() const;

    // For tests: a smaller bound on the steps kept.
    void SetMaxSteps(std::size_t steps);

private:
    struct TStep
    {
        TEditKind Kind = TEditKind::Other;
        // Its positions are the edit's; its rows stand where the rows of its cut stood.
        TKeptEdit Edit;
        std::int64_t Bytes = 0;
    };
    using TSteps = std::deque<TStep>;

    // Drops the steps that changes from elsewhere have made wrong.
    void Prune();
    static void PruneSteps(TSteps& steps, std::int64_t untouched);
    // Whether a new edit continues the last step rather than starting one.
    bool Continues(const TStep& step, const TKeptEdit& edit, TEditKind kind) const;
    // Keeps the steps within their bounds once a new one is in, the oldest going first.
    void Bound();
    // Swaps the rows of the last step of `from` and moves it to `to`; the selection to
    // show after an undo (the text brought back) or a redo (the caret after the edit).
    std::optional<TSelection> Swap(TSteps& from, TSteps& to, bool undo);
    static std::int64_t StepBytes(const TStep& step);

    TTextDocument* FDocument;
    TSteps FUndo;
    TSteps FRedo;
    std::int64_t FBytes = 0;
    std::size_t FMaxSteps = kMaxSteps;
    bool FSealed = true;
};
