#pragma once

#include <string_view>

namespace engine
{
class UiImage;
}

/// Puts the item picture `image` (a ShopData::ItemData::image name: the picture template
/// "ItemPictures/" + image in the data folder) into `target`'s shape. Returns false, logged once per
/// name, when there is no such picture; `target` then shows a plain question mark.
bool LoadItemPicture(std::string_view image, engine::UiImage& target);
