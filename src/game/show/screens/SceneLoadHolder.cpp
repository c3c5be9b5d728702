/*
 * A lazily made single instance kept in a file-local pointer; Destroy releases keep first, then
 * deletes and nulls it, so a later Instance makes a fresh one.
 */
#include "game/show/screens/SceneLoadHolder.h"

namespace {

SceneLoadHolder* gHolder = nullptr;

} // namespace

SceneLoadHolder* SceneLoadHolder::Instance()
{
    if (!gHolder)
        gHolder = new SceneLoadHolder();
    return gHolder;
}

SceneLoadHolder* SceneLoadHolder::Existing()
{
    return gHolder;
}

void SceneLoadHolder::Destroy()
{
    if (gHolder)
        gHolder->keep.reset();
    delete gHolder;
    gHolder = nullptr;
}
