#pragma once
#include <cstdint>

#include "platform/Rect.h"
#include "render/TextureRef.h"

class TTextLayout;

// A text layout drawn once into a texture of its own and then, while
// nothing that changes its picture changes, drawn from it as one quad. The
// texture is made only for a picture that stayed the same for two draws
// in a row, so animated text keeps the direct draw. Cases the texture
// cannot show exactly (rotation, a scale other than 1, the display host's
// scale factor, overwrite, ink past the texture) are left to the direct
// draw too. Main thread only.
class TTextLayoutCache {
public:
    // Draws layout in rect (as TTextLayout::Draw onto the screen) inside
    // the open 2D pass; false when the caller has to draw it directly.
    bool Draw(TTextLayout& layout, const TRect& rect, float scale, int32_t lineSpacing, float alpha);
    // Forgets the picture and lets go of the texture.
    void Reset();

    // Times the layout was drawn into the texture.
    uint32_t GetBuildCount() const { return mBuilds; }

    // Texture sides above this are left to the direct draw.
    static constexpr int32_t kMaxSide = 2048;

private:
    struct TKey {
        const TTextLayout* layout = nullptr;
        uint32_t changes = 0;
        int32_t width = 0, height = 0;
        int32_t lineSpacing = 0;
        float alpha = 0;
        bool operator==(const TKey&) const = default;
    };
    static bool Cacheable(const TTextLayout& layout, float scale);
    bool Build(TTextLayout& layout, const TKey& key, int32_t lineSpacing, float alpha);
    void DrawQuad(const TRect& rect) const;

    TTextureRef mTexture;
    TKey mKey;     // the picture in the texture
    TKey mLast;    // what the last draw asked for
    bool mHeld = false;    // mKey is in the texture
    bool mRefused = false; // mKey cannot be drawn from a texture
    int32_t mLeft = 0, mTop = 0; // the texture's corner from the rect's
    uint32_t mReleases = 0;
    uint32_t mBuilds = 0;
};
