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

#include <cstdlib>
#include <new>

namespace {
// The window (1, 2 or 3) whose allocation is to fail; 0: none.
int FailingForm = 0;

// Whether this allocation is the failing window's: the first one once the windows before
// it are there, which CreateForms spends on that window itself.
bool FailHere()
{
    const bool here = (FailingForm == 1 && Form1 == nullptr) ||
                      (FailingForm == 2 && Form1 != nullptr && Form2 == nullptr) ||
                      (FailingForm == 3 && Form2 != nullptr && Form3 == nullptr);
    if (here) {
        FailingForm = 0;
    }
    return here;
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
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        FailingForm = failing;
        EXPECT_THROW(CreateForms(), std::bad_alloc);
        EXPECT_EQ(FailingForm, 0) << "the chosen window was never allocated";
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
