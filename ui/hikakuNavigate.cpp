// TForm1's part in finding the differences: the navigator that works the panes.
#include "DiffNavigator.h"
#include "hikaku.h"

void TForm1::SetUpNavigation()
{
    FNavigator = std::make_unique<TDiffNavigator>(*this);
}
