// TLogStore: the text of the operation log, kept as records so that a comparison of
// millions of lines costs a few bytes an entry.
//
// Row 0 is the heading "**********ログ　ウインドウ***************". Every entry is a
// new line at the end: a record (time stamp, kind, compared line number) whose text
// is made when it is needed, or plain text. Consecutive records of one kind with the
// same stamp over consecutive line numbers collapse into one run. Like the pane
// store, the text is lines each followed by a break, then a last row without a break
// (empty unless the user typed there); an entry after a non-empty last row first ends
// it with a break.
//
// The user may edit the log; edited lines become plain text. The program reads back only
// the records (RecordAt), never the text, so that nothing typed can pass for an entry. An
// edit kept for undo holds the blocks of records it took out, moved whole, and the slots of
// its text rows. Not thread-safe; owned by its view.
#pragma once

#include "LogStamp.h"
#include "TextDocument.h"

#include <cstdint>
#include <memory>
#include <optional>

enum class TLogKind : std::uint8_t {
    CompareStart, // "比較を開始します。"
    LineDiffer,   // "不一致です。 アドレス(hex)" + address range of the line
    LineAgree,    // "一致しています。 アドレス(Hex)" + address range of the line
    CompareEnd,   // "比較終了しました。"
    Cancelled,    // "操作はユーザーにより取り消されました。"
};

// What a record row holds: its kind and, for the two line kinds, the compared line.
struct TLogRecord
{
    TLogKind Kind = TLogKind::CompareStart;
    std::int64_t Line = 0;
};

class TLogStore : public TTextDocument
{
public:
    TLogStore();
    ~TLogStore() override;

    // An entry of stamp and free text (the file entries, or any other message).
    void Append(const TLogStamp& stamp, const QString& message);
    // A record; `line` is the compared line's number (only for the two line kinds).
    void AppendRecord(const TLogStamp& stamp, TLogKind kind, std::int64_t line = 0);
    // Exactly AppendRecord(stamp, kind, first + k) for k = 0 .. count - 1, at the cost
    // of one.
    void AppendRecords(const TLogStamp& stamp, TLogKind kind, std::int64_t first,
                       std::int64_t count);

    // The record behind a row; none for text (a file entry, typed or edited text).
    std::optional<TLogRecord> RecordAt(std::int64_t row) const;

    // The message text of a kind for a line, without the stamp.
    static QString MessageText(TLogKind kind, std::int64_t line);

    // --- TTextDocument ---
    std::int64_t RowCount() const override;
    QString RowText(std::int64_t row) const override;
    TTextPos Replace(TTextPos from, TTextPos to, const QString& text) override;
    void ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept) override;
    std::unique_ptr<TRowCut> SwapRows(std::int64_t first, std::int64_t count,
                                      std::unique_ptr<TRowCut> cut) override;

    // Bytes of memory held, for benchmarks.
    std::int64_t MemoryUsage() const;

private:
    struct TImpl;
    struct TTexts;
    class TCut;

    // Replace, handing the rows taken out to `kept` when it is given.
    TTextPos Edit(TTextPos from, TTextPos to, const QString& text, TKeptEdit* kept);

    std::unique_ptr<TImpl> FImpl;
};
