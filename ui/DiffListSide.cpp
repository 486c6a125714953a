/*
 * Captures what a pane has loaded, as a weak reference to its file with the size and block sums,
 * or as a copy of its bytes, and makes readers from that. OfPane picks the form, and the other
 * methods tell the two apart by whether FHeld is set. OpenInput on a file side works only while
 * the file is still alive.
 */
#include "DiffListSide.h"

#include "BufStream.h"
#include "DumpFormat.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "FileBytes.h"
#include "PaneStore.h"

#include <algorithm>
#include <cstring>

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
    std::uint8_t line[kDumpBytesPerLine];
    for (std::int64_t i = 0; i < pane.Count(); ++i) {
        // A negative count refuses the whole pane, while 0 adds nothing and the loop goes on.
        const int n = pane.LineBytes(i, line);
        if (n < 0) {
            throw Exception(which +
                            QStringLiteral("のペインは編集されているため、相違の一覧を作れません"));
        }
        held->insert(held->end(), line, line + n);
    }
    // The size must be read before the move, which leaves held null.
    side.FSize = static_cast<std::int64_t>(held->size());
    side.FHeld = std::move(held);
    return side;
}

void TDiffListSide::CheckUnchanged() const
{
    if (!FHeld) {
        TShownFileSource(FFile, FSize).CheckUnchanged();
    }
}

std::unique_ptr<TByteSource> TDiffListSide::OpenInput() const
{
    if (FHeld) {
        return std::make_unique<TMemoryByteSource>(FHeld);
    }
    // The local pointer keeps the file alive until Beside has returned its reader.
    const std::shared_ptr<TFileBytes> file = FFile.lock();
    if (!file) {
        throw Exception(QStringLiteral("ペインのファイルが閉じられました"));
    }
    return TFileByteSource::Beside(file->Stream(), FSize, FSums);
}

std::unique_ptr<TByteSource> TDiffListSide::ShownInput() const
{
    if (FHeld) {
        return std::make_unique<TMemoryByteSource>(FHeld);
    }
    return std::make_unique<TShownFileSource>(FFile, FSize);
}
