#include "DumpLoader.h"

#include "BufStream.h"
#include "DumpFormat.h"
#include "FileBytes.h"
#include "LoadComparison.h"
#include "PaneStore.h"

#include <algorithm>
#include <cstring>

TDumpLoader::TDumpLoader(std::unique_ptr<TBufFileStream> stream, TPaneStore& store,
                         TLoadComparison* compare, std::shared_ptr<TFileBytes> other)
    : FStream(stream.get()), FStore(store)
{
    if (stream->Size() > 0) {
        FFile = std::make_shared<TFileBytes>(std::move(stream));
        FStore.SetFile(FFile);
        if (compare != nullptr) {
            FCompare = compare;
            FCompare->Start(FFile, std::move(other));
        }
    } else {
        if (compare != nullptr) {
            compare->Clear();
        }
        FOwned = std::move(stream);
    }
}

TDumpLoader::~TDumpLoader() = default;

void TDumpLoader::Finish()
{
    if (FFile) {
        FFile->EndLoad();
    }
    if (FCompare != nullptr) {
        FCompare->Finish();
        FCompare = nullptr;
    }
    FOwned.reset();
}

bool TDumpLoader::Run(std::int64_t most, std::int64_t& lines)
{
    return most <= 1 ? OneLine(lines) : Lines(most, lines);
}

void TDumpLoader::Loaded(const std::uint8_t* data, std::int64_t n)
{
    const std::int64_t pos = FFile->Size();
    FFile->Loaded(data, n);
    if (FCompare != nullptr) {
        FCompare->Loaded(pos, data, n);
    }
}

// One read of up to 16 bytes, one line; true at the end of the dump.
bool TDumpLoader::OneLine(std::int64_t& lines)
{
    std::uint8_t buffer[kDumpBytesPerLine];
    const std::int32_t n = FStream->Read(buffer, kDumpBytesPerLine);
    FRead += n;
    lines = 1;
    return LastLine(buffer, n, 0);
}

// A line of n bytes read at the end of the lines so far, of which the first `counted`
// were already told to the file as loaded; true at the end of the dump. 15, not 16: after
// a read of 15 bytes one more read appends the empty line that ends such a dump.
bool TDumpLoader::LastLine(const std::uint8_t* bytes, std::int32_t n, std::int32_t counted)
{
    if (FFile) {
        Loaded(bytes + counted, n - counted);
        if (n == kDumpBytesPerLine) {
            FStore.AddFileDumps(1);
            return false;
        }
    }
    FStore.AddDump(bytes, n);
    return n < 15;
}

// Up to `most` lines at once.
bool TDumpLoader::Lines(std::int64_t most, std::int64_t& lines)
{
    // Never past what the stream's buffer holds: the stream then reads the file exactly
    // where and when reads of 16 bytes would, so that an error part-way keeps the same
    // lines.
    const std::int64_t inBuffer = kBufferBytes - FRead % kBufferBytes;
    std::int64_t room = std::min(most, inBuffer / kDumpBytesPerLine);
    if (room <= 0) {
        return OneLine(lines);
    }
    const std::uint8_t* at = nullptr;
    std::int32_t n = 0;
    if (FFile) {
        n = FStream->ReadView(at, static_cast<std::int32_t>(room * kDumpBytesPerLine));
        Loaded(at, n);
        FRead += n;
        FStore.AddFileDumps(n / kDumpBytesPerLine);
    } else {
        std::uint8_t* into = FStore.DumpRoom(room);
        if (into == nullptr) {
            return OneLine(lines);
        }
        n = FStream->Read(into, static_cast<std::int32_t>(room * kDumpBytesPerLine));
        at = into;
        FRead += n;
        FStore.AddDumps(n / kDumpBytesPerLine);
    }
    const std::int64_t whole = n / kDumpBytesPerLine;
    const int rest = n % kDumpBytesPerLine;
    lines = whole;
    if (n == 0) {
        // The end of a file whose size is a multiple of 16: its empty line.
        std::int64_t one = 0;
        const bool ended = OneLine(one);
        lines += one;
        return ended;
    }
    if (rest == 0) {
        return false;
    }
    // A read of 16 at this place would have taken these bytes and what the file gives
    // after them.
    std::uint8_t line[kDumpBytesPerLine];
    std::memcpy(line, at + kDumpBytesPerLine * whole, static_cast<std::size_t>(rest));
    const std::int32_t more = FStream->Read(line + rest, kDumpBytesPerLine - rest);
    FRead += more;
    ++lines;
    return LastLine(line, rest + more, rest);
}
