/*
 * Builds a text window's pictures once, at construction. LayOut makes a layout at the asked size
 * and, with kFit, retries at sizes from NextFitSize until FitsBox holds or the size would drop
 * under kMinFitSize. Build draws the result into a texture shown by an image child; with kShadow a
 * black copy goes through ShrinkForShadow and is added first, under the text. Resize is a separate
 * nearest-sample scaler working on locked textures.
 */
#include "game/stage/KText.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/stage/TextPicture.h"
#include "platform/Log.h"
#include "platform/Rect.h"
#include "render/TextLayout.h"
#include "render/Texture.h"
#include "ui/Image.h"

namespace KTex {

bool KText::FitsBox(const TTextLayout& layout, int32_t width, int32_t height)
{
    TRect bounds;
    layout.GetBounds(bounds);
    // Text touching an edge still fits; a negative top or left fails.
    return bounds.top >= 0 && bounds.bottom <= height && bounds.left >= 0 && bounds.right <= width;
}

uint32_t KText::NextFitSize(uint32_t size, uint32_t step)
{
    // 0.1 as the single-precision value, widened: the factors lie a hair
    // under 0.9, 0.8, ..., so 10 shrinks to 4 and not 5.
    const double factor = 1.0 - double(step) * double(0.1f);
    // The factor applies to the size passed in: 20 at step 1 gives 17, at step 2 gives 15.
    const double next = std::trunc(double(size) * factor);
    // From step 10 on the factor is below zero; any result under kMinFitSize returns 0, which
    // LayOut takes as the signal to stop.
    if (!(next >= double(kMinFitSize)))
        return 0;
    return uint32_t(next);
}

KText::KText(const TString& text, const TString& font, uint32_t size, float red, float green, float blue,
             float alpha, int32_t width, int32_t height, uint32_t layoutOption, uint32_t flags)
    : mText(text), mFont(font), mSize(size), mColour{red, green, blue, alpha}, mWidth(width), mHeight(height),
      mLayoutOption(layoutOption), mFlags(flags)
{
    SetSize(width, height);
    SetName("KText");
    if (mSize > uint32_t(TTextLayout::kMaxFontSize)) {
        WriteLog("KText: font size %u cut to %d", mSize, TTextLayout::kMaxFontSize);
        mSize = uint32_t(TTextLayout::kMaxFontSize);
    }
    // An empty box returns before Build: no image child, the window stays blank, though the size
    // is already clamped.
    if (width <= 0 || height <= 0) {
        WriteLog("KText: box %dx%d holds no text", width, height);
        return;
    }
    Build();
}

KText::~KText() = default;

std::unique_ptr<TTextLayout> KText::LayOut(const TString& text, const TString& font, uint32_t& size, int32_t width,
                                           int32_t height, uint32_t layoutOption, bool fit, const float* colour)
{
    const int32_t option = int32_t(layoutOption);
    std::unique_ptr<TTextLayout> layout =
        TTextLayout::Create(text, width, height, option, font.c_str(), int32_t(size), colour);
    if (fit) {
        // size is overwritten each round and the next step shrinks that, so sizes compound: 20
        // gives 17, 13, 9, 5, then step 5 gives 2, under kMinFitSize, and the loop stops at 5 even
        // if the text still overflows.
        for (uint32_t n = 1; layout && !FitsBox(*layout, width, height); ++n) {
            const uint32_t next = NextFitSize(size, n);
            if (next == 0)
                break;
            size = next;
            // A failed Create leaves layout null, which ends the loop, and LayOut returns null.
            TTextLayout::Delete(layout);
            layout = TTextLayout::Create(text, width, height, option, font.c_str(), int32_t(size), colour);
        }
    }
    return layout;
}

void KText::Build()
{
    const int32_t option = int32_t(mLayoutOption);
    std::unique_ptr<TTextLayout> layout =
        LayOut(mText, mFont, mSize, mWidth, mHeight, mLayoutOption, (mFlags & kFit) != 0, mColour);
    if (!layout) {
        WriteLog("KText: the text could not be laid out");
        return;
    }

    if (mFlags & kShadow) {
        static const float kBlack[4] = {0, 0, 0, 1};
        std::unique_ptr<TTextLayout> shadow =
            TTextLayout::Create(mText, mWidth, mHeight, option, mFont.c_str(), int32_t(mSize), kBlack);
        // A failed shadow layout still passes an empty texture on and adds the image.
        TTextureRef small = ShrinkForShadow(shadow ? DrawLayoutToTexture(*shadow, mWidth, mHeight, "KText")
                                                   : TTextureRef());
        auto* image = new TImage(false);
        image->SetImage(small, kShadowStretch);
        image->SetSize(mWidth, mHeight);
        image->MoveTo(0, 0);
        AddChild(image, true);
        TTextLayout::Delete(shadow);
    }

    TTextureRef texture = DrawLayoutToTexture(*layout, mWidth, mHeight, "KText");
    auto* image = new TImage(false);
    image->SetImage(texture, 1.0f);
    image->SetSize(mWidth, mHeight);
    image->MoveTo(0, 0);
    AddChild(image, true);
    TTextLayout::Delete(layout);
}

TTextureRef KText::Resize(const TTextureRef& source, uint32_t width, uint32_t height, uint32_t mode)
{
    if (!source) {
        WriteLog("Resize: no texture to resize");
        return TTextureRef();
    }
    const uint32_t sourceWidth = source->GetWidth(), sourceHeight = source->GetHeight();
    // The source itself comes back, not a copy.
    if (sourceWidth == width && sourceHeight == height)
        return source;
    TTextureRef target = TTexture::CreateRenderTarget(width, height, source->HasAlpha());
    if (!target) {
        WriteLog("Failed to create texture in Resize.cpp");
        return TTextureRef();
    }
    uint32_t* from = nullptr;
    uint32_t* to = nullptr;
    uint32_t fromPitch = 0, toPitch = 0;
    if (!source->Lock(from, fromPitch)) {
        WriteLog("Resize: the source texture cannot be read");
        return TTextureRef();
    }
    if (!target->Lock(to, toPitch)) {
        source->Unlock();
        WriteLog("Resize: the new texture cannot be written");
        return TTextureRef();
    }
    if (mode == 0 && sourceWidth > 0 && sourceHeight > 0) {
        for (uint32_t y = 0; y < height; ++y) {
            // In 64 bits so large sizes cannot overflow; halving 8 rows to 4 reads rows 0, 2, 4
            // and 6.
            const uint64_t sy = uint64_t(y) * sourceHeight / height;
            const uint32_t* row = from + sy * fromPitch;
            uint32_t* out = to + uint64_t(y) * toPitch;
            for (uint32_t x = 0; x < width; ++x)
                out[x] = row[uint64_t(x) * sourceWidth / width];
        }
    }
    target->Unlock();
    source->Unlock();
    return target;
}

} // namespace KTex
