/*
 * Holds the named materials read from XML records and a default for lookups that miss.
 * ReadMaterial builds each entry from a record's fields and keys it by its name; GetMaterial
 * returns a copy or, with a report, the default, and FindMaterial is the unreported lookup.
 */
#include "game/stage/scene/MaterialTable.h"

#include "game/stage/scene/SceneError.h"
#include "game/stage/scene/SceneText.h"
#include "platform/XmlNode.h"

namespace KScene {

// Records do not start from this default: a field a record leaves out stays as a new TMaterial has
// it.
MaterialTable::MaterialTable()
{
    mDefault.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    mDefault.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    mDefault.specular = {0.75f, 0.75f, 0.75f, 1.0f};
    mDefault.emissive = {0.0f, 0.0f, 0.0f, 0.75f};
    mDefault.power = 10.0f;
}

void MaterialTable::ReadMaterial(TXmlNode* record)
{
    if (!record)
        return;
    auto material = std::make_unique<TMaterial>();
    TString name;
    TString field;
    TXmlNode* child = nullptr;
    record->BeginChildren();
    while (record->NextChild(field, child)) {
        // Lowering the field name lets "MatName" and "matname" match alike.
        field.ToLower();
        const TString text = child->GetText();
        if (field == "matname")
            name = text;
        else if (field == "mcdiff")
            ParseColor(text, material->diffuse);
        else if (field == "mcamb")
            ParseColor(text, material->ambient);
        else if (field == "mcspec")
            ParseColor(text, material->specular);
        else if (field == "mcemit")
            ParseColor(text, material->emissive);
        else if (field == "mfpower")
            material->power = ParseNumber(text);
    }
    // emplace keeps the entry already there.
    mMaterials.emplace(name, std::move(material));
}

const TMaterial* MaterialTable::FindMaterial(const TString& name) const
{
    auto found = mMaterials.find(name);
    return found == mMaterials.end() ? nullptr : found->second.get();
}

TMaterial MaterialTable::GetMaterial(const TString& name) const
{
    if (const TMaterial* material = FindMaterial(name))
        return *material;
    // Each miss is reported again; the caller still gets a usable material.
    SceneError("Could not find expected material %s", name.c_str());
    return mDefault;
}

} // namespace KScene
