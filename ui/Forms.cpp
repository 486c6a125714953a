#include "Forms.h"

#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

#include <new>

namespace {
// Form1 refers to the main window from the moment its construction begins, so that
// whatever reaches the window through it while the window is being built (a handler that
// fires then) finds it.
void MakeForm1()
{
    void* memory = ::operator new(sizeof(TForm1));
    Form1 = static_cast<TForm1*>(memory);
    try {
        new (memory) TForm1();
    } catch (...) {
        Form1 = nullptr;
        ::operator delete(memory);
        throw;
    }
}
} // namespace

void CreateForms()
{
    try {
        MakeForm1();
        Form2 = new TForm2();
        Form3 = new TForm3();
    } catch (...) {
        DestroyForms();
        throw;
    }
}

void DestroyForms()
{
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}
