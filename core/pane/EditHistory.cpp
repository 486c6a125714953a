#include "EditHistory.h"

#include "MemoryBudget.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

TEditHistory::TEditHistory(TTextDocument* document) : FDocument(nullptr)
{
    SetDocument(document);
}

TEditHistory::~TEditHistory() = default;

void TEditHistory::SetDocument(TTextDocument* document)
{
    FDocument = document;
    Clear();
}

void TEditHistory::Clear()
{
    FUndo.clear();
    FRedo.clear();
    FBytes = 0;
    FSealed = true;
    if (FDocument != nullptr) {
        FDocument->ForgetOtherChanges();
    }
}

void TEditHistory::SetMaxSteps(std::size_t steps)
{
    FMaxSteps = std::max<std::size_t>(steps, 1);
    Bound();
}

std::int64_t TEditHistory::MemoryUsage() const
{
    return static_cast<std::int64_t>(sizeof(*this)) + FBytes;
}

std::int64_t TEditHistory::StepBytes(const TStep& step)
{
    return static_cast<std::int64_t>(sizeof(TStep)) + step.Edit.Cut->MemoryUsage();
}

TTextPos TEditHistory::Edit(TTextPos from, TTextPos to, const QString& text, TEditKind kind)
{
    if (FDocument == nullptr) {
        return from;
    }
    Prune();
    TKeptEdit kept;
    const std::uint64_t revision = FDocument->Revision();
    FDocument->ReplaceKept(from, to, text, kept);
    if (!kept.Cut) {
        if (FDocument->Revision() != revision) {
            // The document changed without keeping what it took out: no step holds now.
            Clear();
        }
        return kept.After;
    }
    for (const TStep& s : FRedo) {
        FBytes -= s.Bytes;
    }
    FRedo.clear();
    if (!FSealed && !FUndo.empty() && Continues(FUndo.back(), kept, kind)) {
        // The first edit of the run keeps the rows as they were before it: the rows this
        // one took out were made by the run itself.
        TKeptEdit& last = FUndo.back().Edit;
        last.Rows += kept.Rows - kept.Cut->Rows();
        last.After = kept.After;
        if (kind == TEditKind::Backspace) {
            last.From = kept.From;
        } else if (kind == TEditKind::DeleteNext) {
            last.To.Column += kept.To.Column - kept.From.Column;
        }
        return kept.After;
    }
    const TTextPos after = kept.After;
    TStep step;
    step.Kind = kind;
    step.Edit = std::move(kept);
    step.Bytes = StepBytes(step);
    FBytes += step.Bytes;
    FUndo.push_back(std::move(step));
    FSealed = false;
    Bound();
    return after;
}

bool TEditHistory::Continues(const TStep& step, const TKeptEdit& edit, TEditKind kind) const
{
    if (kind == TEditKind::Other || step.Kind != kind) {
        return false;
    }
    // The rows this edit took out must be rows that the run itself made.
    const TKeptEdit& last = step.Edit;
    if (edit.FirstRow < last.FirstRow ||
        edit.FirstRow + edit.Cut->Rows() > last.FirstRow + last.Rows) {
        return false;
    }
    switch (kind) {
    case TEditKind::Typing:
        return edit.From == edit.To && edit.From == last.After;
    case TEditKind::Backspace:
        return edit.To == last.After && edit.From.Row == edit.To.Row;
    case TEditKind::DeleteNext:
        return edit.From == last.After && edit.From.Row == edit.To.Row;
    case TEditKind::Other:
        break;
    }
    return false;
}

void TEditHistory::Bound()
{
    const auto dropOldest = [this] {
        FBytes -= FUndo.front().Bytes;
        FUndo.pop_front();
    };
    while (FUndo.size() > FMaxSteps ||
           (FUndo.size() > 1 && FBytes - FUndo.back().Bytes > kMaxBytes)) {
        dropOldest();
    }
    if (FUndo.empty()) {
        return;
    }
    // What a step keeps would have been freed without it: it is memory the program
    // takes, and gives way when the system runs short.
    const std::int64_t bytes = FUndo.back().Bytes;
    while (!FUndo.empty()) {
        try {
            CheckMemoryBudget(bytes);
            return;
        } catch (const std::bad_alloc&) {
            dropOldest();
        }
    }
}

bool TEditHistory::CanUndo()
{
    Prune();
    return !FUndo.empty();
}

bool TEditHistory::CanRedo()
{
    Prune();
    return !FRedo.empty();
}

std::optional<TEditHistory::TSelection> TEditHistory::Undo()
{
    return Swap(FUndo, FRedo, true);
}

std::optional<TEditHistory::TSelection> TEditHistory::Redo()
{
    return Swap(FRedo, FUndo, false);
}

std::optional<TEditHistory::TSelection> TEditHistory::Swap(TSteps& from, TSteps& to, bool undo)
{
    Prune();
    if (from.empty()) {
        return std::nullopt;
    }
    TStep step = std::move(from.back());
    from.pop_back();
    FBytes -= step.Bytes;
    FSealed = true;
    TKeptEdit& e = step.Edit;
    const std::int64_t cutRows = e.Cut->Rows();
    std::unique_ptr<TRowCut> back = FDocument->SwapRows(e.FirstRow, e.Rows, std::move(e.Cut));
    if (!back) {
        // Not reached while the steps match the document; if they ever do not, none can
        // be trusted.
        Clear();
        return std::nullopt;
    }
    e.Rows = cutRows;
    e.Cut = std::move(back);
    step.Bytes = StepBytes(step);
    FBytes += step.Bytes;
    const TSelection selection = undo ? TSelection{e.From, e.To} : TSelection{e.After, e.After};
    to.push_back(std::move(step));
    return selection;
}

void TEditHistory::Prune()
{
    if (FDocument == nullptr) {
        return;
    }
    const std::int64_t untouched = FDocument->UntouchedRows();
    if (untouched == std::numeric_limits<std::int64_t>::max()) {
        return;
    }
    PruneSteps(FUndo, untouched);
    PruneSteps(FRedo, untouched);
    FBytes = 0;
    for (const TSteps* steps : {&FUndo, &FRedo}) {
        for (const TStep& s : *steps) {
            FBytes += s.Bytes;
        }
    }
    FSealed = true;
    FDocument->ForgetOtherChanges();
}

void TEditHistory::PruneSteps(TSteps& steps, std::int64_t untouched)
{
    // Each step works on the document as the steps after it leave it: the rows that are
    // still untouched move with every step passed.
    std::int64_t boundary = untouched;
    for (std::size_t i = steps.size(); i-- > 0;) {
        const TKeptEdit& e = steps[i].Edit;
        if (e.FirstRow + e.Rows > boundary) {
            steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return;
        }
        boundary += e.Cut->Rows() - e.Rows;
    }
}
