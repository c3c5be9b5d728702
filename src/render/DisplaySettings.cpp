/*
 * Reads and writes one flag, the LowMemoryVideo attribute of a Settings element in the display
 * settings file. Reading gives false when the file does not load or has no such element; writing
 * replaces the whole file, by way of a .tmp file, with a Settings element holding 1.
 */
#include "render/DisplaySettings.h"

#include <cstdlib>

#include "platform/Log.h"
#include "platform/ReplaceFile.h"
#include "platform/XmlNode.h"
#include "platform/XmlParser.h"

namespace {

constexpr const char* kElement = "Settings";
constexpr const char* kAttribute = "LowMemoryVideo";

} // namespace

bool ReadLowMemoryVideoSetting()
{
    TXmlNode root;
    if (!LoadXmlFile(&root, kDisplaySettingsFile))
        return false;
    TXmlNode* settings = root.FindChild(kElement);
    if (!settings)
        return false;
    TString value;
    settings->GetAttribute(value, kAttribute);
    // atoi gives 0 for text that does not start with a number, so such a value reads as false.
    return atoi(value.c_str()) != 0;
}

bool WriteLowMemoryVideoSetting()
{
    TXmlNode settings(kElement);
    settings.SetAttribute(kAttribute, "1");
    TString text;
    settings.ToString(text);

    const TString name(kDisplaySettingsFile);
    if (ReplaceFileWhole(name, name + ".tmp", text.c_str(), text.Length()))
        return true;
    WriteLog("The low-memory video setting is not saved");
    return false;
}
