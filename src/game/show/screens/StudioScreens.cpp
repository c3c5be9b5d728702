/*
 * Drives the studio set's secondary visuals by rendering short-lived display windows to textures
 * and giving materials to scene elements found by name in the scene set singleton. Question
 * windows are made here for other code to render. The numbered screens take a rendered texture
 * override. All four pedestal lights get one shared material, and reading the colour back converts
 * the first light's ambient colour to HSL.
 */
#include "game/show/screens/StudioScreens.h"

#include "game/show/question/Question.h"
#include "game/show/screens/QShow.h"
#include "game/show/screens/QShowPic.h"
#include "game/stage/effects/HslColor.h"
#include "game/stage/scene/Element.h"
#include "game/stage/scene/SceneSet.h"
#include "platform/Log.h"
#include "ui/ModalWindow.h"
#include "ui/WindowManager.h"

namespace {

constexpr int32_t kPictureQuestion = 3;
constexpr float kPodiumLightness = 0.31f;
constexpr float kPodiumDiffuse = 0.63f;
constexpr const char* kPodiumLights[] = {"ped_light_0", "ped_light_1", "ped_light_2", "ped_light_3"};

} // namespace

std::unique_ptr<KScene::WRenderable> MakeQuestionDisplayWindow(const KQuestion::QBase& question)
{
    if (question.type == kPictureQuestion)
        return std::make_unique<KQuestion::QShowPic>(question.question, question.dataField);
    return std::make_unique<KQuestion::QShow>(question.question);
}

void SetScreenWindowText(int32_t number, const TString& text)
{
    KQuestion::QShow window(text);
    TTextureRef texture = window.RenderToTexture();
    // Example: number 7 gives Windows07; three or more digits print in full, so 123 gives
    // Windows123.
    const TString name = StrFormat("Windows%02d", number);
    if (std::shared_ptr<KScene::KElement> element = KScene::KSceneSet::Instance()->FindElement(name))
        element->SetTextureOverride(texture);
}

void SetPodiumLight(float hue, float saturation)
{
    TMaterial material;
    // One material is built and given to every light; only ambient and specular depend on the
    // arguments.
    material.diffuse = {kPodiumDiffuse, kPodiumDiffuse, kPodiumDiffuse, 1.0f};
    material.ambient = HslToRgb(hue, saturation, kPodiumLightness, 1.0f);
    material.specular = HslToRgb(hue, saturation * 0.25f, 1.0f, 1.0f);
    material.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.power = 0.0f;
    KScene::KSceneSet* scene = KScene::KSceneSet::Instance();
    for (const char* name : kPodiumLights)
        if (std::shared_ptr<KScene::KElement> element = scene->FindElement(TString(name)))
            element->SetMaterial(material);
}

void ReadPodiumColor(float& hue, float& saturation)
{
    // Both outputs are zeroed first, so a missing light reports (0, 0) rather than leaving the
    // caller's values.
    hue = 0.0f;
    saturation = 0.0f;
    std::shared_ptr<KScene::KElement> element = KScene::KSceneSet::Instance()->FindElement(TString(kPodiumLights[0]));
    if (!element)
        return;
    const TColorValue& ambient = element->GetMaterial().ambient;
    // Only the first light is read; the others hold the same material when SetPodiumLight set
    // them. The lightness in hsl.z is dropped.
    const TVec3 hsl = RgbToHsl(ambient.r, ambient.g, ambient.b);
    hue = hsl.x;
    saturation = hsl.y;
}

void HideSkipVOButton()
{
    TWindowManager* windows = GetWindowManager();
    TWindow* root = windows ? windows->GetRootWindow() : nullptr;
    TWindow* button = root ? root->FindChild(TString("btn_skipVO"), -1) : nullptr;
    if (button)
        button->SetFlags(0);
}
