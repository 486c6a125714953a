// TDiffRuns: the lines a comparison found different, turned into runs of consecutive
// lines and each run into the bytes that both files hold in those lines.
//
// A comparison reports its lines in order: a differing line opens a run or extends the
// open one; an agreeing line ends it, and so does the end of the comparison. A run of
// lines [s, e) covers in each file the bytes from 16*s to 16*e that the file holds: the
// last short line counts the bytes it has, and a run that lasts to the end of the
// comparison covers everything each file has from 16*s on (the longer file's tail is
// never compared line by line, yet belongs to the difference). Starts past a file's end
// are its size, with length 0.
//
// Sizes are the bytes of each file loaded so far, given when a run ends; every line up
// to the one that ends the run must be loaded by then. Plain data, no I/O.
#pragma once

#include <cstdint>
#include <functional>

struct TDiffRun
{
    std::int64_t LeftStart = 0;
    std::int64_t LeftLength = 0;
    std::int64_t RightStart = 0;
    std::int64_t RightLength = 0;
    friend bool operator==(const TDiffRun&, const TDiffRun&) = default;
};

class TDiffRuns
{
public:
    // Called with each run as it ends.
    std::function<void(const TDiffRun& run)> OnRun;

    // `count` differing lines from `line` on.
    void Differ(std::int64_t line, std::int64_t count, std::int64_t leftSize,
                std::int64_t rightSize);
    // An agreeing line: ends the open run before it.
    void Agree(std::int64_t line, std::int64_t leftSize, std::int64_t rightSize);
    // The comparison is over and the sizes are the files' whole sizes: ends the open run.
    void Finish(std::int64_t leftSize, std::int64_t rightSize);

    // Runs ended so far, and the bytes in them on each side.
    std::int64_t Count() const noexcept { return FCount; }
    std::int64_t LeftBytes() const noexcept { return FLeftBytes; }
    std::int64_t RightBytes() const noexcept { return FRightBytes; }

private:
    void End(std::int64_t leftEnd, std::int64_t rightEnd);

    std::int64_t FStart = -1; // first line of the open run, -1 when none is open
    std::int64_t FEnd = 0;    // the line after it
    std::int64_t FCount = 0;
    std::int64_t FLeftBytes = 0;
    std::int64_t FRightBytes = 0;
};
