#include "Forms.h"

#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

void CreateForms()
{
    try {
        Form1 = new TForm1();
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
