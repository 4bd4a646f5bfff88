// The shop ("Shop") as a screen of its own: the shop over the grassland battlefield. Its back button
// and the back key return to the screen it was opened from (see ShopUI).

#include "economy/ShopUI.h"
#include "platform/core/SceneManager.h"
#include "shell/flow/ScreenKit.h"

namespace
{
void BuildShop()
{
    ScreenKit::ShowBackdrop("Grassland");
    ShopUI::Create(false);
}
} // namespace

void RegisterShopScene()
{
    engine::SceneManager::Register("Shop", &BuildShop);
}
