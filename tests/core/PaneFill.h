// Two ways to fill a pane with a dump, for tests that hold them against each other.
#pragma once

#include "BufStream.h"
#include "DumpLoader.h"
#include "PaneStore.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The dump as reads of 16 bytes append it to a pane that keeps its bytes.
inline void CopyInto(TPaneStore& store, const QByteArray& bytes)
{
    for (qsizetype at = 0;; at += 16) {
        const QByteArray part = bytes.mid(at, 16);
        store.AddDump(reinterpret_cast<const std::uint8_t*>(part.constData()),
                      static_cast<int>(part.size()));
        if (part.size() < 15) {
            return;
        }
    }
}

// The file loaded through the loader, `most` lines a step (a regular file is read in place).
inline void LoadInto(TPaneStore& store, const QString& path, std::int64_t most,
                     const TFileStream* heldBy = nullptr)
{
    TDumpLoader load(std::make_unique<TBufFileStream>(path, fmOpenReadExclusive, 16, heldBy),
                     store);
    std::int64_t lines = 0;
    while (!load.Run(most, lines)) {
    }
    load.Finish();
}
