#include "ReportInput.h"

#include "DumpFormat.h"
#include "Exception.h"
#include "FileStream.h"
#include "SequentialFile.h"

#include <algorithm>

TReportInput::TReportInput(const QString& name, const TReportInput* heldBy) : FName(name)
{
    try {
        FStream = std::make_unique<TFileStream>(name, fmOpenReadExclusive,
                                                heldBy ? heldBy->FStream.get() : nullptr);
        // Opened as a load opens it (refused while a load of it still reads), then shared
        // at once: the report keeps nobody else from the file while it reads, so that two
        // reports, or a report and a load, may read one file at the same time.
        FStream->Share();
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
    std::int64_t n = -1;
    std::int64_t end = FPosition + count;
    if (FSequential) {
        n = FSequential->Read(buffer, count);
    } else {
        try {
            // No waiting hook: a read waits as long as the system does, as a slow block is
            // no difference; the user may interrupt the report.
            n = FStream->Read(buffer, count);
        } catch (const EReadError&) {
            // Where the bytes asked for go past the end the system gives, the range says
            // only what the file has.
            if (const std::int64_t size = FStream->Size(); size > FPosition) {
                end = std::min(end, size);
            }
        }
    }
    if (n < 0) {
        throw EReadError(
            FormatText(QStringLiteral("ファイル %s は読み込めません。 アドレス(hex)"), FName) +
            AddressText(FPosition) + u'-' + AddressText(end));
    }
    FPosition += n;
    return n;
}
