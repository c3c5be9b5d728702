/*
 * Pictures a text as a texture by way of an off-screen window. The constructor runs the display
 * script to build the backdrop and sizes the window. Each RenderToTexture first swaps in a fresh
 * text child laid out in the box, then draws the whole window tree into a new render target and
 * resizes that to a square texture.
 */
#include "game/show/screens/QShow.h"

#include "game/stage/KText.h"
#include "platform/Log.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "ui/WindowManager.h"

namespace KQuestion {

namespace {

constexpr char kSubText[] = "subText";

} // namespace

// The public form uses the default script and kTextBox; derived displays pass their own through
// the protected constructor.
QShow::QShow(const TString& text) : QShow(text, "scripts/QShow.lua", kTextBox) {}

QShow::QShow(const TString& text, const char* script, const TextBox& box) : mText(text), mBox(box)
{
    TWindowManager* windows = GetWindowManager();
    if (!windows || !windows->RunWindowScript(this, TString(script)))
        WriteLog("QShow: %s did not run; the text shows on a bare picture", script);
    MoveTo(0, 0);
    SetSize(kWidth, kHeight);
}

QShow::~QShow() = default;

void QShow::ReplaceSubText()
{
    // The old child is detached from its parent first, then handed to the manager's deferred
    // delete when a manager exists, and deleted at once only without one.
    if (TWindow* old = FindChild(TString(kSubText))) {
        if (TWindow* parent = old->GetParent())
            parent->RemoveChild(old);
        if (TWindowManager* windows = GetWindowManager())
            windows->DeferDelete(old);
        else
            delete old;
    }
    auto* text = new KTex::KText(mText, TString(kFont), mBox.size, 1.0f, 1.0f, 1.0f, 1.0f, mBox.width, mBox.height,
                                 kLayoutOption, KTex::KText::kFit | KTex::KText::kShadow);
    text->MoveTo(mBox.x, mBox.y);
    text->SetName(TString(kSubText));
    // A text the window refuses is deleted here, so it is not left without an owner.
    if (!AddChild(text, true)) {
        WriteLog("QShow: the text window was refused");
        delete text;
    }
}

TTextureRef QShow::RenderToTexture()
{
    ReplaceSubText();
    TTextureRef target = TTexture::CreateRenderTarget(uint32_t(GetWidth()), uint32_t(GetHeight()), false);
    if (!target) {
        WriteLog("QShow: no render target for \"%s\"", mText.c_str());
        return TTextureRef();
    }
    target->Clear();
    TRenderer* renderer = TRenderer::Get();
    if (renderer && renderer->BeginRenderToTexture(target, 0)) {
        DrawTree(0);
        renderer->EndRenderToTexture();
    }
    // The target has the window's size, 256 x 144 by default, and Resize brings it to 256 x 256;
    // when BeginRenderToTexture fails, the cleared target is still resized and returned.
    return KTex::KText::Resize(target, kTextureSize, kTextureSize, 0);
}

} // namespace KQuestion
