// Helpers for tests that need files: fixtures are made in the test, never committed.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Writes bytes to path (replacing it); aborts the test program if that fails.
void WriteFile(const QString& path, const QByteArray& bytes);

#ifndef _WIN32
// The same for a name given as the system's bytes, which need not be UTF-8 here.
void WriteNativeFile(const QByteArray& path, const QByteArray& bytes);
#endif

// Deterministic bytes of the given size, different for different seeds; every byte
// value appears, so a dump or a reader that drops or reorders bytes is seen.
QByteArray PatternBytes(std::int64_t size, std::uint32_t seed = 1);

// The number of descriptors of files (those with a path: no sockets, pipes or event
// descriptors) this process has open, -1 where that cannot be counted, to check that
// failures leave nothing open.
int OpenDescriptorCount();
// OpenDescriptorCount once it is `expected`, or as last seen after 30 s: a read still
// running on a stream's thread holds its file until it ends, a moment after the stream
// has gone.
int SettledDescriptorCount(int expected);
