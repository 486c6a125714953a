// CreateForms when one of the windows cannot be made: the windows made before it go, the
// three globals are nullptr, and the failure reaches the caller (start-up shows its box
// from it). A program of its own, because it replaces the allocator so that the
// allocation of a chosen window fails, as a constructor that throws would.
#include "CompProgress.h"
#include "Forms.h"
#include "Progress.h"
#include "hikaku.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace {
// The allocations are counted while a test watches them. A window's own allocation is found
// by its place in that count, taken from a run that made the windows: the first one in
// which the window's object lies. (Asking for "the first allocation once the windows before
// it exist" does not work: Form1 is set as soon as its construction begins, so that would
// fail an allocation inside the main window.)
constexpr std::size_t kWatched = std::size_t{1} << 18;
bool Watching = false;
std::size_t Count = 0;
void* Made[kWatched];     // what each allocation gave, while watching
std::size_t FailAt = 0;   // the allocation to fail, counted from 1; 0: none
bool Failed = false;

bool FailHere()
{
    if (!Watching) {
        return false;
    }
    ++Count;
    if (Count == FailAt) {
        Failed = true;
        return true;
    }
    return false;
}

void Watch(std::size_t failAt)
{
    Count = 0;
    FailAt = failAt;
    Failed = false;
    Watching = true;
}

// Where in the count each window's object was allocated, from one run that makes them all.
std::array<std::size_t, 3> WindowAllocations()
{
    Watch(0);
    CreateForms();
    Watching = false;
    const void* const windows[] = {Form1, Form2, Form3};
    std::array<std::size_t, 3> at{};
    for (std::size_t w = 0; w < 3; ++w) {
        for (std::size_t i = 0; i < std::min(Count, kWatched); ++i) {
            if (Made[i] == windows[w]) {
                at[w] = i + 1;
                break;
            }
        }
    }
    DestroyForms();
    return at;
}

void* Allocate(std::size_t size) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}
} // namespace

// Every form of the plain allocation and release, so that each pair meets its own kind
// (the sanitizers check that they match).
void* operator new(std::size_t size)
{
    void* memory = FailHere() ? nullptr : Allocate(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    if (Watching && Count <= kWatched) {
        Made[Count - 1] = memory;
    }
    return memory;
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

TEST(CreateForms, AWindowThatCannotBeMadeLeavesNoWindowBehind)
{
    const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
    WindowAllocations(); // what is made once for all windows is made now
    const std::array<std::size_t, 3> at = WindowAllocations();
    ASSERT_EQ(WindowAllocations(), at) << "the same allocations every time";
    ASSERT_TRUE(at[0] > 0 && at[0] < at[1] && at[1] < at[2]) << at[0] << " " << at[1] << " " << at[2];
    for (std::size_t failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing + 1);
        Watch(at[failing]);
        EXPECT_THROW(CreateForms(), std::bad_alloc);
        Watching = false;
        EXPECT_TRUE(Failed) << "the chosen window's own allocation failed";
        EXPECT_EQ(Form1, nullptr);
        EXPECT_EQ(Form2, nullptr);
        EXPECT_EQ(Form3, nullptr);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    }
    // Nothing of the failures stays in the way of making them for good.
    CreateForms();
    ASSERT_NE(Form1, nullptr);
    ASSERT_NE(Form2, nullptr);
    ASSERT_NE(Form3, nullptr);
    EXPECT_GT(QApplication::topLevelWidgets().size(), windowsBefore);
    DestroyForms();
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
}
