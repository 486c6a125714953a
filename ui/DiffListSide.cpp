#include "DiffListSide.h"

#include "AlignFileInput.h"
#include "BufStream.h"
#include "DumpFormat.h"
#include "Exception.h"
#include "FileBytes.h"
#include "PaneStore.h"

#include <algorithm>
#include <cstring>

namespace {

// A file held in memory whose bytes are shared with every input made from its side.
class TSharedMemoryInput final : public TAlignInput
{
public:
    explicit TSharedMemoryInput(std::shared_ptr<const std::vector<std::uint8_t>> bytes)
        : FBytes(std::move(bytes)), FInput(*FBytes)
    {}
    std::int64_t Size() const override { return FInput.Size(); }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override
    {
        return FInput.ReadAt(pos, dst, n);
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> FBytes;
    TMemoryAlignInput FInput;
};

// The pane's file through its checked blocks (TFileBytes::Bytes), on the window's thread.
class TPaneBytesInput final : public TAlignInput
{
public:
    TPaneBytesInput(std::weak_ptr<TFileBytes> file, std::int64_t size)
        : FFile(std::move(file)), FSize(size)
    {}
    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override
    {
        n = std::min(n, FSize - pos);
        if (n <= 0 || pos < 0) {
            return 0;
        }
        const std::shared_ptr<TFileBytes> file = FFile.lock();
        std::int64_t done = 0;
        while (file && done < n) {
            std::int64_t count = 0;
            const std::uint8_t* bytes = file->Bytes(pos + done, count);
            if (bytes == nullptr || count <= 0) {
                break;
            }
            const std::int64_t take = std::min(count, n - done);
            std::memcpy(dst + done, bytes, static_cast<std::size_t>(take));
            done += take;
        }
        if (done < n) {
            throw EReadError(QStringLiteral("ペインのファイルを読み込んだとおりに読めません"));
        }
        return done;
    }

private:
    std::weak_ptr<TFileBytes> FFile;
    std::int64_t FSize;
};

} // namespace

bool TDiffListSide::Loaded(const TPaneStore& pane)
{
    return pane.File() != nullptr || pane.Count() > 0;
}

TDiffListSide TDiffListSide::OfPane(const TPaneStore& pane, const QString& which)
{
    TDiffListSide side;
    if (const std::shared_ptr<TFileBytes>& file = pane.File()) {
        side.FFile = file;
        side.FSize = file->Size();
        side.FSums = file->BlockSums();
        side.CheckUnchanged();
        return side;
    }
    // The bytes the pane holds, as it loaded them: a line the user edited has none, even
    // one whose text still reads as a dump.
    auto held = std::make_shared<std::vector<std::uint8_t>>();
    std::uint8_t shortLine[kDumpBytesPerLine];
    for (std::int64_t i = 0; i < pane.Count(); ++i) {
        if (const std::uint8_t* bytes = pane.DumpBytes(i)) {
            held->insert(held->end(), bytes, bytes + kDumpBytesPerLine);
        } else if (const int n = pane.ShortDumpBytes(i, shortLine); n >= 0) {
            held->insert(held->end(), shortLine, shortLine + n);
        } else {
            throw Exception(which +
                            QStringLiteral("のペインは編集されているため、相違の一覧を作れません"));
        }
    }
    side.FSize = static_cast<std::int64_t>(held->size());
    side.FHeld = std::move(held);
    return side;
}

void TDiffListSide::CheckUnchanged() const
{
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    if (FHeld || !file) {
        return;
    }
    if (file->Changed() || file->Recheck()) {
        throw EFileChanged(file->FileName());
    }
}

std::unique_ptr<TAlignInput> TDiffListSide::OpenInput() const
{
    if (FHeld) {
        return std::make_unique<TSharedMemoryInput>(FHeld);
    }
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    if (!file) {
        throw Exception(QStringLiteral("ペインのファイルが閉じられました"));
    }
    auto input = std::make_unique<TFileAlignInput>(file->FileName(), &file->Stream());
    input->ExpectLoaded(FSize, FSums);
    return input;
}

std::unique_ptr<TAlignInput> TDiffListSide::ShownInput() const
{
    if (FHeld) {
        return std::make_unique<TSharedMemoryInput>(FHeld);
    }
    return std::make_unique<TPaneBytesInput>(FFile, FSize);
}
