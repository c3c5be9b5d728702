/*
 * Loads a model's frame tree from a binary .x asset, answers frame lookups and draws it. LoadX
 * empties the model, reads the whole file into memory and hands the bytes to an XReader. The
 * reader fills the roots and the name map through AddRoot and MapFrame; a refused read empties the
 * model again. Draw brackets the roots' drawing with a save and a restore of the renderer's world
 * transform.
 */
#include "game/stage/model/XModel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/stage/model/XReader.h"
#include "platform/File.h"
#include "platform/FileData.h"
#include "platform/Log.h"
#include "render/Renderer.h"

namespace KScene {

namespace {

// Larger files are refused: a character model is a few megabytes.
constexpr uint32_t kMaxModelFileSize = 64u << 20;

// Depth first, a frame before its children.
std::shared_ptr<XElem> FirstMesh(const std::shared_ptr<XElem>& frame)
{
    // The frame itself is checked before its children, so a mesh on a parent wins over one on a
    // child.
    if (frame->HasMesh())
        return frame;
    for (const auto& child : frame->GetChildren())
        if (std::shared_ptr<XElem> found = FirstMesh(child))
            return found;
    return nullptr;
}

} // namespace

void XModel::Clear()
{
    mRoots.clear();
    mFrames.clear();
}

void XModel::LoadX(const TString& fileName)
{
    Clear();
    TFileHandle* file = OpenAssetFile(fileName, kFileReadBinary);
    if (!file) {
        WriteLog("Model %s: cannot open the file", fileName.c_str());
        return;
    }
    const uint32_t size = FileGetSize(file);
    // The size is checked before the buffer is allocated.
    if (size > kMaxModelFileSize) {
        WriteLog("Model %s: %u bytes is too large for a model", fileName.c_str(), size);
        FileClose(file);
        return;
    }
    std::vector<uint8_t> bytes(size);
    // A short read shrinks the buffer to the bytes actually read.
    bytes.resize(FileRead(file, bytes.data(), size));
    FileClose(file);
    XReader reader(*this, std::move(bytes), fileName);
    reader.Read();
    // What is left of a refused file would be drawn wrong.
    if (reader.IsRefused())
        Clear();
}

std::shared_ptr<XElem> XModel::FindFrame(const TString& name) const
{
    auto it = mFrames.find(name);
    return it == mFrames.end() ? nullptr : it->second;
}

std::shared_ptr<XElem> XModel::GetFirstMeshFrame() const
{
    for (const auto& root : mRoots)
        if (std::shared_ptr<XElem> found = FirstMesh(root))
            return found;
    return nullptr;
}

void XModel::Draw()
{
    TRenderer* renderer = TRenderer::Get();
    TMat4 saved;
    renderer->GetWorldTransform(saved);
    for (const auto& root : mRoots)
        root->Draw(*renderer, mWorld);
    renderer->SetWorldTransform(saved);
}

} // namespace KScene
