// TForm1's part in finding the differences: the navigator that works the panes, and
// the window that lists the differences.
#include "DiffListForm.h"
#include "DiffNavigator.h"
#include "hikaku.h"

void TForm1::SetUpNavigation()
{
    FNavigator = std::make_unique<TDiffNavigator>(*this);
}

void TForm1::ShowDiffList()
{
    if (FDiffList == nullptr) {
        FDiffList = new TDiffListForm(*this);
    }
    FDiffList->Open();
}
