/*
 * Builds every classmate from the roster file at construction and numbers them in roster order. It
 * then makes the host and registers itself as the stage's cast, with its event link, while it
 * lives. RosterEntries loads the XML and collects the "child" elements under each "children"
 * element, up to kMaxClassmates. CountRoster reuses it without building characters. The free
 * functions read the running show's helping classmate.
 */
#include "game/show/cast/KChildManager.h"

#include "game/show/ShowController.h"
#include "platform/Log.h"
#include "platform/XmlNode.h"
#include "platform/XmlParser.h"
#include "render/Renderer.h"

namespace Quillory {

KChildManager::KChildManager()
{
    ReadRoster(TString(kRosterFile));
    // Numbers are given after all classmates are read, so each one equals its position and
    // GetChild(i) returns the classmate numbered i.
    for (size_t i = 0; i < mClassmates.size(); ++i)
        mClassmates[i]->SetIndex(int32_t(i));
    mHost = std::make_unique<CVModel>();
    KScene::SetStageCast(this);
    KEvent::SetCastLink(&mEventLink);
}

KChildManager::~KChildManager()
{
    // The registrations are cleared only if they still point at this manager, so one registered
    // later is not undone.
    if (KScene::GetStageCast() == this)
        KScene::SetStageCast(nullptr);
    if (KEvent::GetCastLink() == &mEventLink)
        KEvent::SetCastLink(nullptr);
}

void KChildManager::ReadRoster(const TString& file)
{
    TXmlNode root;
    // The entries point into root, which dies at the end of this function, so each KChild reads
    // its element in its constructor and must not keep it.
    for (TXmlNode* entry : RosterEntries(root, file))
        mClassmates.push_back(std::make_unique<KChild>(*entry));
}

size_t KChildManager::CountRoster()
{
    TXmlNode root;
    return RosterEntries(root, TString(kRosterFile)).size();
}

std::vector<TXmlNode*> KChildManager::RosterEntries(TXmlNode& root, const TString& file)
{
    std::vector<TXmlNode*> entries;
    if (!LoadXmlFile(&root, file)) {
        WriteLog("Classmates: cannot read %s; there are no classmates", file.c_str());
        return entries;
    }
    bool found = false;
    TString name;
    TXmlNode* child = nullptr;
    root.BeginChildren();
    // Several "children" elements all contribute, in order, and share one cap because the same
    // vector is passed to each.
    while (root.NextChild(name, child)) {
        if (name == "children") {
            found = true;
            AddEntries(*child, entries);
        }
    }
    if (!found)
        WriteLog("Classmates: %s has no \"children\" element; there are no classmates", file.c_str());
    else if (entries.empty())
        WriteLog("Classmates: %s names no classmate", file.c_str());
    return entries;
}

void KChildManager::AddEntries(TXmlNode& children, std::vector<TXmlNode*>& entries)
{
    TString name;
    TXmlNode* child = nullptr;
    children.BeginChildren();
    while (children.NextChild(name, child)) {
        if (name != "child")
            continue;
        // The cap is checked before adding, so 255 are kept and the 256th logs and stops this
        // element; a later "children" element with a child logs again.
        if (entries.size() >= kMaxClassmates) {
            WriteLog("Classmates: more than %zu classmates; the rest are left out", kMaxClassmates);
            return;
        }
        entries.push_back(child);
    }
}

KChild* KChildManager::GetChild(int32_t index) const
{
    // kHost is tested before the range check; with at most 255 classmates, numbered 0 to 254, it
    // never collides with a classmate's number.
    if (index == kHost)
        return mHost.get();
    if (index < 0 || size_t(index) >= mClassmates.size())
        return nullptr;
    return mClassmates[size_t(index)].get();
}

KChild* KChildManager::FindByName(const TString& name) const
{
    for (const auto& classmate : mClassmates)
        if (classmate->GetName() == name)
            return classmate.get();
    return nullptr;
}

void KChildManager::ResetPoses()
{
    for (const auto& classmate : mClassmates) {
        // The reset comes first so that the priority is put back to kNoPriority before the
        // priority-0 pose request is compared with it.
        classmate->ResetForShow();
        classmate->PlayAnim(TString("Sit"), 0);
    }
    mHost->ResetForShow();
    mHost->PlayAnim(TString("Stand"), 0);
}

void KChildManager::Draw()
{
    if (!TRenderer::Get())
        return;
    for (const auto& classmate : mClassmates)
        classmate->Draw();
    mHost->Draw();
}

void KChildManager::Draw(TRenderer* renderer)
{
    // The renderer is only tested for null; Draw() then checks TRenderer::Get() itself.
    if (renderer)
        Draw();
}

KChild* GetCurrentClassmate()
{
    ShowController* show = ShowController::Existing();
    return show ? show->GetRecord().currentClassmate : nullptr;
}

bool IsCurrentClassmate(const KChild* child)
{
    // A null child gives false even when there is no current classmate, though both would be null.
    return child && child == GetCurrentClassmate();
}

} // namespace Quillory
