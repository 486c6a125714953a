#include "ReportInput.h"

#include "FileStream.h"

TReportInput::TReportInput(const QString& name, const TReportInput* heldBy)
    : FStream(std::make_unique<TFileStream>(name, fmOpenReadExclusive,
                                            heldBy ? heldBy->FStream.get() : nullptr))
{}

TReportInput::~TReportInput() = default;

std::int64_t TReportInput::Read(std::uint8_t* buffer, std::int32_t count)
{
    // No waiting hook: a read waits as long as the system does, as a slow block is no
    // difference; the user may interrupt the report.
    const std::int64_t n = FStream->Read(buffer, count);
    FPosition += n;
    return n;
}
