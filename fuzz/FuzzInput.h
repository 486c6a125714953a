// Helpers shared by the harnesses: reading choices from the fuzzer's bytes, and stopping
// loudly on a mismatch.
//
// TFuzzInput hands out numbers from the input front to back; once the bytes run out
// every number is 0, so any input decodes to some complete, valid session.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class TFuzzInput
{
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

    bool Empty() const noexcept { return FPos >= FSize; }

    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }

    // Little-endian, `bytes` of them (at most 8).
    std::uint64_t Bits(int bytes)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint64_t{Byte()} << (8 * i);
        }
        return v;
    }

    // 0 to n - 1 (n > 0), from as few bytes as cover n.
    std::int64_t Below(std::int64_t n)
    {
        int bytes = 1;
        while (bytes < 8 && (std::uint64_t{1} << (8 * bytes)) < static_cast<std::uint64_t>(n)) {
            ++bytes;
        }
        return static_cast<std::int64_t>(Bits(bytes) % static_cast<std::uint64_t>(n));
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// The harness found the code and the model apart: say where and stop, so that libFuzzer
// keeps the input.
[[noreturn]] inline void FuzzFail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: mismatch: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            FuzzFail(__FILE__, __LINE__, #cond);                                                   \
        }                                                                                          \
    } while (false)

// Like FUZZ_CHECK for two QStrings, printing both.
#define FUZZ_CHECK_TEXT(got, want)                                                                 \
    do {                                                                                           \
        const QString fuzzGot = (got);                                                             \
        const QString fuzzWant = (want);                                                           \
        if (fuzzGot != fuzzWant) {                                                                 \
            std::fprintf(stderr, "got  \"%s\"\nwant \"%s\"\n", qPrintable(fuzzGot),                \
                         qPrintable(fuzzWant));                                                    \
            FuzzFail(__FILE__, __LINE__, #got " == " #want);                                       \
        }                                                                                          \
    } while (false)
