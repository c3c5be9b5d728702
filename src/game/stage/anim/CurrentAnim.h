#pragma once
#include <memory>
#include <utility>

#include "platform/Singleton.h"

namespace KAnim {

// The one current animation of a kind (the newest its maker made), kept
// until Destroy, which the shut-down calls before the assets go.
template <class A>
class CurrentAnim : public TSingleton<CurrentAnim<A>> {
public:
    const std::shared_ptr<A>& Get() const { return mAnim; }
    void Set(std::shared_ptr<A> anim) { mAnim = std::move(anim); }

private:
    friend class TSingleton<CurrentAnim<A>>;
    CurrentAnim() = default;
    ~CurrentAnim() = default;

    std::shared_ptr<A> mAnim;
};

} // namespace KAnim
