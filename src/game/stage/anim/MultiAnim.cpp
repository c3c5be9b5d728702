/*
 * Groups animations into tracks that play side by side and wires their events into one graph. The
 * group's start leads to each track's start, which leads to every animation event in that track
 * and then to the track's end; each track's end leads to the group's end. Draw draws every track
 * each frame, drops animations whose events have finished, removes tracks left empty, and stops
 * the group once no track remains. ShowInWindow can wrap the whole group in a window that opens
 * before the start and closes after the end.
 */
#include "game/stage/anim/MultiAnim.h"

#include "game/base/event/CoreEvents.h"
#include "game/base/event/WindowEvents.h"
#include "game/stage/anim/AnimWindow.h"
#include "platform/Log.h"

namespace KAnim {

MultiAnim::Track::Track() : mEnd(KEvent::MakeDummy()), mStart(KEvent::MakeDummy())
{
    // Start is linked straight to end, so a track that gains no animation events still lets its
    // end follow its start.
    mStart->Then(mEnd);
}

MultiAnim::Track::~Track()
{
    StopAll();
}

void MultiAnim::Track::AppendAnim(const AnimPtr& anim)
{
    if (!anim)
        return;
    // An animation with no event is still drawn, but it never holds up the track's end and is
    // never erased by Draw.
    if (std::shared_ptr<KEvent::Event> event = anim->GetEvent()) {
        mStart->Then(event);
        event->Then(mEnd);
    }
    mAnims.push_back(anim);
}

bool MultiAnim::Track::Draw()
{
    // A false result tells MultiAnim::Draw to remove this track.
    if (mAnims.empty())
        return false;
    size_t i = 0;
    while (i < mAnims.size()) {
        AnimPtr anim = mAnims[i];
        anim->Draw();
        const std::shared_ptr<KEvent::Event> event = anim->GetEvent();
        // Erasing leaves i where it is, so the animation that shifts into slot i is still drawn in
        // this same pass.
        if (event && event->IsFinished())
            mAnims.erase(mAnims.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    return true;
}

void MultiAnim::Track::StopAll()
{
    // Taken out first: a Stop may reach back into this track.
    std::vector<AnimPtr> anims;
    anims.swap(mAnims);
    for (const AnimPtr& anim : anims)
        anim->Stop();
}

MultiAnim::MultiAnim() : mStart(KEvent::MakeDummy()), mEnd(KEvent::MakeDummy())
{
    mStart->Then(mEnd);
}

MultiAnim::~MultiAnim()
{
    if (mRunning)
        ClearTracks();
}

std::shared_ptr<MultiAnim> MultiAnim::Create()
{
    return KAnim::Create<MultiAnim>();
}

// Gives both the owning pointer and a plain pointer to the same new group.
void MultiAnim::Create(std::shared_ptr<MultiAnim>& out, MultiAnim*& plain)
{
    out = Create();
    plain = out.get();
}

MultiAnim::Track* MultiAnim::AddTrack()
{
    auto track = std::make_unique<Track>();
    // The track is wired to the group's end and start before it is stored, so its animations join
    // the graph as they are appended.
    track->GetEndEvent()->Then(mEnd);
    mStart->Then(track->GetStartEvent());
    mTracks.push_back(std::move(track));
    return mTracks.back().get();
}

// out becomes the event to chain on: mStart when there is no parent or no window could be made,
// otherwise the show event, which leads into mStart while mEnd leads on to the close.
void MultiAnim::ShowInWindow(std::shared_ptr<KEvent::Event>& out, TWindow* parent)
{
    out = mStart;
    if (!parent)
        return;
    AnimWindow* window = AnimWindow::Create(*this);
    if (!window)
        return;
    std::shared_ptr<KEvent::Event> show = KEvent::MakeShowWindow(parent, window);
    std::shared_ptr<KEvent::Event> close = KEvent::MakeCloseWindow(window);
    show->Then(mStart);
    mEnd->Then(close);
    out = show;
}

void MultiAnim::Draw()
{
    size_t i = 0;
    while (i < mTracks.size()) {
        Track* track = mTracks[i].get();
        if (track->Draw()) {
            ++i;
            continue;
        }
        // Out of the list before it is destroyed (its destructor stops what
        // it holds, which may reach back here).
        std::unique_ptr<Track> gone = std::move(mTracks[i]);
        mTracks.erase(mTracks.begin() + std::ptrdiff_t(i));
    }
    // Stop does nothing unless Start set mRunning.
    if (mTracks.empty())
        Stop();
}

std::shared_ptr<KEvent::Event> MultiAnim::GetEvent()
{
    return mEnd;
}

void MultiAnim::Start()
{
    mRunning = true;
}

void MultiAnim::Stop()
{
    if (!mRunning)
        return;
    mRunning = false;
    ClearTracks();
}

void MultiAnim::ClearTracks()
{
    std::vector<std::unique_ptr<Track>> tracks;
    tracks.swap(mTracks);
    for (std::unique_ptr<Track>& track : tracks) {
        track->StopAll();
        track.reset();
    }
}

} // namespace KAnim
