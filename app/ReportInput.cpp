#include "ReportInput.h"

#include "Exception.h"
#include "FileStream.h"
#include "SequentialFile.h"

TReportInput::TReportInput(const QString& name, const TReportInput* heldBy) : FName(name)
{
    try {
        FStream = std::make_unique<TFileStream>(name, fmOpenReadExclusive,
                                                heldBy ? heldBy->FStream.get() : nullptr);
    } catch (const EFOpenError&) {
        // A pipe is compared as any file is: what a difference tool is handed for a file
        // that one side lacks is /dev/null, and a shell's <(...) is a pipe.
        FSequential = TSequentialFile::Open(name);
        if (!FSequential) {
            throw;
        }
    }
}

TReportInput::~TReportInput() = default;

std::int64_t TReportInput::Read(std::uint8_t* buffer, std::int32_t count)
{
    if (!FSequential) {
        // No waiting hook: a read waits as long as the system does, as a slow block is no
        // difference; the user may interrupt the report.
        const std::int64_t n = FStream->Read(buffer, count);
        FPosition += n;
        return n;
    }
    const std::int64_t n = FSequential->Read(buffer, count);
    if (n < 0) {
        throw EReadError(FormatText(QStringLiteral("ファイル %s は読み込めません"), FName));
    }
    FPosition += n;
    return n;
}
