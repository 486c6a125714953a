// TReportInput: one side of the report, a file read once, in order, from its start to its
// end.
//
// Contract:
// - The constructor opens the file as the panes do (read-only, shared with nobody, the
//   same file as `heldBy`'s shared with it), or raises the stream's EFOpenError.
// - Read fills the request unless the file ends first: fewer bytes only at its end. A
//   failure raises the stream's EReadError: a failing disk never looks like a short file.
// - Position() is the bytes read so far. Not copyable; one thread at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TFileStream;

class TReportInput
{
public:
    TReportInput(const QString& name, const TReportInput* heldBy);
    ~TReportInput();
    TReportInput(const TReportInput&) = delete;
    TReportInput& operator=(const TReportInput&) = delete;

    std::int64_t Read(std::uint8_t* buffer, std::int32_t count);
    std::int64_t Position() const noexcept { return FPosition; }

private:
    std::unique_ptr<TFileStream> FStream;
    std::int64_t FPosition = 0;
};
