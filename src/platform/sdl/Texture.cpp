/*
 * Ties one SDL_Texture to one object: moves hand over the handle and its size together, and Reset
 * frees it, both for the destructor and before move assignment takes a new one.
 */
#include "platform/sdl/Texture.h"

#include <SDL.h>

#include <utility>

namespace engine
{

Texture::Texture(SDL_Texture* texture_, int widthPx_, int heightPx_)
    : texture(texture_), widthPx(widthPx_), heightPx(heightPx_)
{
}

Texture::Texture(Texture&& other) noexcept
    : texture(std::exchange(other.texture, nullptr)), widthPx(std::exchange(other.widthPx, 0)),
      heightPx(std::exchange(other.heightPx, 0))
{
}

Texture& Texture::operator=(Texture&& other) noexcept
{
    // Without this test a self-move would destroy its own image in Reset.
    if (this != &other)
    {
        Reset();
        texture = std::exchange(other.texture, nullptr);
        widthPx = std::exchange(other.widthPx, 0);
        heightPx = std::exchange(other.heightPx, 0);
    }
    return *this;
}

Texture::~Texture()
{
    Reset();
}

void Texture::Reset()
{
    if (texture != nullptr)
        SDL_DestroyTexture(texture);
    // Nulling the handle makes a repeated Reset, or the destructor after it, do nothing.
    texture = nullptr;
    widthPx = 0;
    heightPx = 0;
}

} // namespace engine
