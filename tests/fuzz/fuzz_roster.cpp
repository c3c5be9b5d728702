// Arbitrary bytes as the classmate roster "childAI.xml": the cast made from
// it numbers its classmates in order, finds each by name, keeps their
// aptitudes in range and has a host.
#include <cstdint>
#include <cstdlib>

#include "game/show/cast/KChild.h"
#include "game/show/cast/KChildManager.h"
#include "platform/AssetNames.h"

using Quillory::KChild;
using Quillory::KChildManager;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString(KChildManager::kRosterFile), size ? data : &kNothing, uint32_t(size));
    KChildManager* cast = KChildManager::Instance();
    RegisterMemoryFile(TString(KChildManager::kRosterFile), nullptr, 0);

    const size_t count = cast->GetClassmateCount();
    Check(count <= KChildManager::kMaxClassmates && cast->GetHost() != nullptr);
    Check(cast->GetChild(int32_t(count)) == nullptr && cast->GetChild(-1) == nullptr);
    for (size_t i = 0; i < count; ++i) {
        KChild* child = cast->GetChild(int32_t(i));
        Check(child && child->GetIndex() == int32_t(i));
        KChild* named = cast->FindByName(child->GetName());
        Check(named && named->GetIndex() <= int32_t(i));
        for (const char* subject : {"Math", "science", "", "Art"}) {
            const float aptitude = child->GetAptitude(TString(subject));
            Check(aptitude >= KChild::kMinAptitude && aptitude <= KChild::kMaxAptitude);
        }
        Check(child->GetThinkTime() >= 0);
    }
    cast->ResetPoses();
    KChildManager::Destroy();
    return 0;
}
