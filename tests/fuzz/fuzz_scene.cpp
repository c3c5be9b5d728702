// Arbitrary bytes as the studio set's scene file: loaded at once and
// deferred, stepped through, looked up by name and drawn (without a
// device); every value read must be usable.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/stage/scene/Element.h"
#include "game/stage/scene/MaterialTable.h"
#include "game/stage/scene/SceneSet.h"
#include "platform/AssetNames.h"

using namespace KScene;

namespace {

// Aborting turns a failed expectation into a crash the fuzzer reports.
void Check(bool condition)
{
    if (!condition)
        abort();
}

// Each colour channel must lie in 0 to 1.
void CheckColour(const TColorValue& c)
{
    for (float v : {c.r, c.g, c.b, c.a})
        Check(v >= 0.0f && v <= 1.0f);
}

// Power must only be finite; its sign is not checked.
void CheckMaterial(const TMaterial& m)
{
    CheckColour(m.diffuse);
    CheckColour(m.ambient);
    CheckColour(m.specular);
    CheckColour(m.emissive);
    Check(std::isfinite(m.power));
}

// The element count must match the list, and every named element must be found by its name, though
// duplicate names may resolve to another element of that name. Every light value must be finite,
// and a loaded set must have made the material table.
void CheckSet(KSceneSet& set)
{
    Check(set.GetElementCount() == set.GetElements().size());
    for (const auto& element : set.GetElements()) {
        Check(element != nullptr);
        CheckMaterial(element->GetMaterial());
        if (const TMat4* world = element->GetWorld())
            for (float v : world->m)
                Check(std::isfinite(v));
        if (!element->GetName().IsEmpty())
            Check(set.FindElement(element->GetName()) &&
                  set.FindElement(element->GetName())->GetName() == element->GetName());
    }
    for (const auto& light : set.GetLights()) {
        CheckColour(light->diffuse);
        CheckColour(light->specular);
        CheckColour(light->ambient);
        for (float v : {light->position[0], light->position[1], light->position[2], light->direction[0],
                        light->direction[1], light->direction[2], light->range, light->attenuation0,
                        light->attenuation1, light->attenuation2, light->theta, light->phi})
            Check(std::isfinite(v));
    }
    Check(MaterialTable::Existing() != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RegisterMemoryFile(TString("fuzz/scene.xml"), size ? data : reinterpret_cast<const uint8_t*>(""),
                       uint32_t(size));
    // The same singleton takes both loads, so the deferred load replaces the set the first one
    // made.
    KSceneSet* set = KSceneSet::Instance();
    for (bool defer : {false, true}) {
        set->Load(TString("fuzz/scene.xml"), defer);
        CheckSet(*set);
        uint32_t steps = 0;
        // In both modes a nonempty set must step exactly count minus one times, e.g. 5 elements
        // give 4 true returns, and after that it keeps returning false.
        while (set->LoadNextElement())
            ++steps;
        Check(set->GetElementCount() == 0 || steps + 1 == set->GetElementCount());
        Check(!set->LoadNextElement());
        set->Draw();
        // These names may be missing from the input; the calls still have to run, and an empty
        // texture must leave the element with none.
        set->ShowAnimationOnElement(TString("kid_pedestal_tv"), nullptr);
        set->SetElementTexture(TString("mainscreen_1"), TTextureRef());
        Check(!set->GetElementTexture(TString("mainscreen_1")));
    }
    // Destroying the set must also release the material table.
    KSceneSet::Destroy();
    Check(MaterialTable::Existing() == nullptr);
    RegisterMemoryFile(TString("fuzz/scene.xml"), nullptr, 0);
    return 0;
}
