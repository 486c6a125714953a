// TReportInput: one side of the report, a file read once, in order, from its start to its
// end.
//
// Contract:
// - The constructor opens the file as a load does (read-only, held alone while it is read,
//   the same file as `heldBy`'s shared with it); what the file stream refuses because it
//   cannot be read by position (a pipe, a FIFO, a character device) is opened to be read
//   in order instead (TSequentialFile). A file that opens neither way raises the stream's
//   EFOpenError.
// - Read fills the request unless the file ends first: fewer bytes only at its end. A
//   failure raises EReadError "ファイル %s は読み込めません。 アドレス(hex)START-END", the
//   range being the bytes asked for (up to the file's end where the system tells it): a
//   failing disk never looks like a short file, and the user learns where it failed.
// - Position() is the bytes read so far. Not copyable; one thread at a time.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class TFileStream;
class TSequentialFile;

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
    QString FName;
    std::unique_ptr<TFileStream> FStream;         // a file read by position
    std::unique_ptr<TSequentialFile> FSequential; // or one read in order
    std::int64_t FPosition = 0;
};
