// Arbitrary bytes as the voice-over table: every row read is found by its
// id (the last row of an id wins) and in its category, whose round hands
// out each of its rows once before any repeats.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "game/base/MTRandom.h"
#include "game/show/vo/VOTable.h"
#include "platform/AssetNames.h"

using KVO::KVOElem;
using KVO::VOTable;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckRow(VOTable& table, const KVOElem& row)
{
    Check(table.FindById(row.VOid) != nullptr);
    const int32_t pages = row.PageCount();
    Check(pages >= 0 && pages <= KVOElem::kMaxPages);
    for (int32_t page = 0; page < pages; ++page) {
        TString text;
        int32_t end = 0;
        row.GetPage(page, text, end);
        Check(end >= 1);
    }
}

void CheckRound(VOTable& table, int32_t id)
{
    KVO::VOCategory& category = table.GetCategory(id);
    std::set<const KVOElem*> seen;
    for (size_t i = 0; i < category.rows.size(); ++i) {
        std::shared_ptr<KVOElem> row = table.NextOfCategory(category);
        Check(row && row->CategoryID == id && seen.insert(row.get()).second);
    }
    Check(table.RandomOfCategory(category) != nullptr || category.rows.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t kNothing = 0;
    RegisterMemoryFile(TString("fuzz/vo.xml"), size ? data : &kNothing, uint32_t(size));
    MTRandom::Instance()->Seed(size);
    VOTable* table = VOTable::Instance();
    table->Load(TString("fuzz/vo.xml"));
    RegisterMemoryFile(TString("fuzz/vo.xml"), nullptr, 0);

    Check(table->IsLoaded() && table->GetIdCount() <= table->GetRows().size());
    std::set<int32_t> categories;
    for (const std::shared_ptr<KVOElem>& row : table->GetRows()) {
        Check(row != nullptr);
        CheckRow(*table, *row);
        categories.insert(row->CategoryID);
    }
    for (int32_t id : categories)
        CheckRound(*table, id);
    VOTable::Destroy();
    return 0;
}
