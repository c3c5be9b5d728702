/*
 * Holds configuration as a process-wide map from key to text, filled by SetConfig or from the
 * children of a file's "settings" element and read through GetConfig and IsEnabled.
 */
#include "platform/Settings.h"

#include "platform/Log.h"

#include "platform/XmlNode.h"
#include "platform/XmlParser.h"

std::map<TString, TString> gSettingsMap;

void SetConfig(const TString& key, const TString& value)
{
    gSettingsMap[key] = value;
}

TString GetConfig(const TString& key)
{
    auto it = gSettingsMap.find(key);
    // A missing key gives an empty TString, the same as a key set to empty text.
    return it == gSettingsMap.end() ? TString() : it->second;
}

bool IsEnabled(const TString& key)
{
    return GetConfig(key).ToInt() != 0;
}

void ClearConfig()
{
    gSettingsMap.clear();
}

bool LoadSettingsFile(const TString& name)
{
    TXmlNode root;
    if (!LoadXmlFile(&root, name)) {
        WriteLog("Settings: %s does not open; the built-in defaults are used", name.c_str());
        return false;
    }
    TXmlNode* settings = root.FindChild(TString("settings"));
    if (!settings) {
        WriteLog("Settings: %s has no \"settings\" element; the built-in defaults are used", name.c_str());
        return false;
    }
    TString key;
    TXmlNode* child = nullptr;
    settings->BeginChildren();
    // Each child's tag is the key and its text the value; keys absent from the file keep their
    // values, and a repeated tag leaves the last one.
    while (settings->NextChild(key, child)) {
        if (!IsXmlDeclarationName(key))
            SetConfig(key, child->GetText());
    }
    return true;
}
