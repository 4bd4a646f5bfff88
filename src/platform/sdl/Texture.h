#pragma once

struct SDL_Texture;

namespace engine
{

/// An image on the GPU (or in the software renderer): owns one SDL_Texture. Move-only.
/// Made by `Renderer2D::BuildTexture` (vector art drawn at load time), by the text cache, or from
/// pixels with `Renderer2D::CreateTexture`. Must be destroyed before the Window whose renderer made it.
class Texture
{
public:
    /// An empty texture (draws nothing).
    Texture() = default;
    /// Takes ownership of `texture` (may be null), `widthPx` x `heightPx` pixels.
    Texture(SDL_Texture* texture, int widthPx, int heightPx);
    Texture(Texture&& other) noexcept;
    Texture& operator=(Texture&& other) noexcept;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();

    /// True when it holds an image.
    bool IsValid() const { return texture != nullptr; }
    int WidthPx() const { return widthPx; }
    int HeightPx() const { return heightPx; }
    /// The SDL handle, owned by this object.
    SDL_Texture* Native() const { return texture; }
    /// Destroys the image now.
    void Reset();

private:
    SDL_Texture* texture = nullptr; // owned
    int widthPx = 0;
    int heightPx = 0;
};

} // namespace engine
