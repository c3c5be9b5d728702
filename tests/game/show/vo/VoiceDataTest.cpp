// The voice-over table the build speaks (tools/assets/make-voices.py), loaded
// through the game's own table as the show loads it: every row and
// category the show asks for is there, every line's sound exists and lasts
// as long as its subtitles, the colours are opaque, the host speaks the
// show's lines, and the spoken questions have their rows.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/MTRandom.h"
#include "game/base/MoneyLadder.h"
#include "game/show/states/StateSupport.h"
#include "game/show/vo/KVOElem.h"
#include "game/show/vo/SubTitle.h"
#include "game/show/vo/VOIds.h"
#include "game/show/vo/VOTable.h"
#include "platform/AssetNames.h"
#include "platform/StringTable.h"
#include "platform/XmlNode.h"
#include "platform/XmlParser.h"
#include "render/FontCache.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"

using KVO::KVOElem;
using KVO::SubTitle;
using KVO::VOTable;

namespace {

// Every built path in the tests is this folder plus a relative name, such as a row's AudioFile or
// the subtitle font. kSource is the source assets folder, where strings.xml and questions.xml are
// read from.
const std::string kBuilt = std::string(QUILLORY_ASSET_DIR) + "/";
const std::string kSource = std::string(QUILLORY_SOURCE_DIR) + "/assets/";
// The lines of the announcer; every other line is the host's.
const std::set<int32_t> kAnnouncerRows = {KVO::Id::kWelcome, KVO::Id::kWelcomeStudio, KVO::Id::kHonours};
// Categories the show draws a random row of, reading it unchecked.
const int32_t kRandomCategories[] = {
    KVO::Id::kCatWrongQuick, KVO::Id::kCatWrongMiddle, KVO::Id::kCatWrongSlow,   KVO::Id::kCatRightQuick,
    KVO::Id::kCatRightMiddle, KVO::Id::kCatRightSlow, KVO::Id::kCatHelpedAnswer,
};
// How far the last page's end may be from the end of the sound.
constexpr double kToleranceMs = 15.0;

// Returns true only for a regular file. A failed stat or a directory of that name gives false.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Copies the TString's characters into a std::string so gtest can compare and print them.
std::string Str(const TString& text)
{
    return text.c_str();
}

// The sound's length in ms, or a negative number when it does not decode.
double OggLengthMs(const std::string& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return -1.0;
    const vorbis_info* info = ov_info(&file, -1);
    // ov_pcm_total with -1 counts sample frames over the whole file. It returns a negative error
    // on an unseekable stream, and that, like zero samples, falls to -1 below.
    const ogg_int64_t samples = ov_pcm_total(&file, -1);
    // For example, 88200 samples at 44100 Hz give 88200 * 1000 / 44100 = 2000 ms.
    const double ms = info && samples > 0 ? samples * 1000.0 / info->rate : -1.0;
    // ov_clear frees the decoder and closes the file that ov_fopen opened, so each successful open
    // is cleared exactly once.
    ov_clear(&file);
    return ms;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, and the iterators then give an empty vector, which
    // the font test asserts against.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collapses every run of whitespace to one space and drops leading and trailing space. "a  b\n"
// and "a b" both become "a b", so pages joined with spaces compare equal to the question's text
// however it is wrapped.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

class VoiceData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The fixed seed makes RandomOfCategory draw the same rows on every run. The table is
        // loaded once for the whole suite, and every test reads this same instance.
        MTRandom::Instance()->Seed(77);
        VOTable::Instance()->Load(TString(("::" + kBuilt + "vo/voiceover.xml").c_str()));
    }
    static void TearDownTestSuite()
    {
        // Both singletons are destroyed, so a later suite that calls Instance gets fresh ones.
        VOTable::Destroy();
        MTRandom::Destroy();
    }
    static VOTable& Table() { return *VOTable::Instance(); }
};

} // namespace

TEST_F(VoiceData, TheStringTableNamesTheBuiltTable)
{
    TStringTable strings;
    // The _VO_FILE entry in the source strings must be the relative name of the table loaded
    // above, and that file must exist in the built folder.
    ASSERT_TRUE(strings.Load(TString(("::" + kSource + "strings.xml").c_str())));
    TString name;
    ASSERT_TRUE(strings.GetString(name, TString("_VO_FILE")));
    EXPECT_EQ(Str(name), "vo/voiceover.xml");
    EXPECT_TRUE(Exists(kBuilt + Str(name)));
    EXPECT_TRUE(Table().IsLoaded());
    // A floor on the row count that catches a truncated table.
    EXPECT_GE(Table().GetRows().size(), 150u);
}

TEST_F(VoiceData, EveryRowAndCategoryTheShowAsksForIsThere)
{
    for (int32_t id : KVO::Id::kAllRows)
        EXPECT_TRUE(Table().FindById(id)) << "row " << id;
    for (int32_t id : KVO::Id::kAllCategories)
        EXPECT_GE(Table().GetCategory(id).rows.size(), 2u) << "category " << id;
    for (int32_t id : kRandomCategories) {
        KVO::VOCategory& category = Table().GetCategory(id);
        EXPECT_GE(category.rows.size(), 3u) << "category " << id;
        // The draw must return a row, since its result is used without a check.
        EXPECT_TRUE(Table().RandomOfCategory(category)) << "category " << id;
        for (const auto& row : category.rows) {
            // The verdict waits this long before the show goes on.
            EXPECT_GE(row->Prestige, 300) << row->VOid;
            // The range is 300 to 2000 inclusive, in the same unit as the wait described above.
            EXPECT_LE(row->Prestige, 2000) << row->VOid;
        }
    }
}

TEST_F(VoiceData, EveryRowIsOneLineWithOpaquePagesInTime)
{
    std::set<int32_t> ids;
    for (const auto& row : Table().GetRows()) {
        SCOPED_TRACE("row " + std::to_string(row->VOid));
        // insert(...).second is false when the VOid is already in the set.
        EXPECT_TRUE(ids.insert(row->VOid).second) << "a VOid used twice";
        EXPECT_FLOAT_EQ(row->Color.a, 1.0f) << "a missing or see-through colour";
        // The channels must add up to more than 2.0. (1, 1, 0.1) gives 2.1 and passes, while a mid
        // grey (0.6, 0.6, 0.6) gives 1.8 and fails.
        EXPECT_GT(row->Color.r + row->Color.g + row->Color.b, 2.0f) << "subtitles are light on the shadow";
        EXPECT_GE(row->FontSize, 16);
        EXPECT_LE(row->FontSize, 40);
        const int32_t pages = row->PageCount();
        ASSERT_GE(pages, 1);
        int32_t previous = 0;
        // Every slot up to kMaxPages is checked. The first PageCount slots must be non-empty, with
        // end times that strictly rise (for t = {1200, 2500}, 1200 > 0 and 2500 > 1200), and every
        // slot after them must be empty.
        for (int32_t i = 0; i < KVOElem::kMaxPages; ++i) {
            if (i < pages) {
                EXPECT_FALSE(row->Page[i].IsEmpty()) << "page " << i + 1;
                EXPECT_GT(row->t[i], previous) << "page " << i + 1 << " ends before the one before it";
                previous = row->t[i];
            } else {
                EXPECT_TRUE(row->Page[i].IsEmpty()) << "page " << i + 1 << " is never shown";
            }
        }
        if (kAnnouncerRows.count(row->VOid))
            EXPECT_EQ(Str(row->Actor), "Announcer");
        else
            EXPECT_EQ(Str(row->Actor), KVO::Id::kHostActor);
    }
}

TEST_F(VoiceData, EverySoundExistsAndLastsAsLongAsItsSubtitles)
{
    for (const auto& row : Table().GetRows()) {
        SCOPED_TRACE("row " + std::to_string(row->VOid));
        const std::string file = Str(row->AudioFile);
        // rfind with position 0 returns 0 only when the name starts with "vo/".
        ASSERT_EQ(file.rfind("vo/", 0), 0u) << file;
        ASSERT_TRUE(Exists(kBuilt + file)) << file;
        const double length = OggLengthMs(kBuilt + file);
        ASSERT_GT(length, 300.0) << file << " does not decode or is too short to be speech";
        // The last page's end time t must lie within kToleranceMs of the decoded length. A 2480 ms
        // sound whose last page ends at 2490 passes, and one ending at 2500 fails.
        const int32_t last = row->t[row->PageCount() - 1];
        EXPECT_NEAR(last, length, kToleranceMs) << file;
        EXPECT_LT(length, 30000.0) << "a line long enough to lose the player";
    }
}

// A new show's opening (its music runs 18 s) speaks its three lines
// within 16 s, so the player meets the class soon.
TEST_F(VoiceData, TheOpeningsThreeLinesTogetherSpeakWithinSixteenSeconds)
{
    double total = 0.0;
    // The three lengths are summed, and a row that fails to decode stops the test before it could
    // lower the total.
    for (int32_t id : {KVO::Id::kWelcome, KVO::Id::kWelcomeStudio, KVO::Id::kWelcomeRules}) {
        auto row = Table().FindById(id);
        ASSERT_TRUE(row) << "row " << id;
        const double length = OggLengthMs(kBuilt + Str(row->AudioFile));
        ASSERT_GT(length, 300.0) << "row " << id;
        total += length;
    }
    EXPECT_LE(total, 16000.0);
}

// The final offer's line names what the show's money ladder holds for a
// whole board answered right without honours (the line is not spoken with
// them): the money kept, the top prize and what a wrong final leaves.
TEST_F(VoiceData, TheFinalOffersLineNamesTheLaddersAmounts)
{
    auto row = Table().FindById(KVO::Id::kFinalOfferAlt);
    ASSERT_TRUE(row);
    std::string said;
    for (int32_t i = 0; i < row->PageCount(); ++i)
        said += Str(row->Page[i]) + " ";
    // A board of 10 answers right keeps ShowEarnings(true, 10, false). board + 1 counts the final
    // as answered too, and false stands for a wrong final.
    const int32_t board = 10;
    for (int32_t amount : {ShowEarnings(true, board, false), ShowEarnings(true, board + 1, false),
                           ShowEarnings(false, board, false)}) {
        // Amounts are formatted with the show's own DollarText, so the search matches the exact
        // spelling the subtitles use.
        const std::string text = Str(KShow::DollarText(amount));
        EXPECT_NE(said.find(text), std::string::npos) << text << " in: " << said;
    }
}

TEST_F(VoiceData, EverySpokenQuestionHasItsRow)
{
    TXmlNode document;
    // A question is spoken when it has a "vo" child. Its text is the row id, voLine is the
    // expected audio file, and voText is the expected words.
    ASSERT_TRUE(LoadXmlFile(&document, TString(("::" + kSource + "questions.xml").c_str())));
    TXmlNode* questions = document.FindChild(TString("questions"));
    ASSERT_NE(questions, nullptr);
    int32_t spoken = 0;
    TString name;
    TXmlNode* element = nullptr;
    // BeginChildren resets the walk. NextChild then yields each child in turn and returns false
    // after the last one.
    questions->BeginChildren();
    while (questions->NextChild(name, element)) {
        TXmlNode* vo = element->FindChild(TString("vo"));
        if (!vo)
            continue;
        ++spoken;
        const int32_t id = vo->GetText().ToInt();
        SCOPED_TRACE("question row " + std::to_string(id));
        auto row = Table().FindById(id);
        ASSERT_TRUE(row);
        TXmlNode* line = element->FindChild(TString("voLine"));
        TXmlNode* text = element->FindChild(TString("voText"));
        ASSERT_TRUE(line && text);
        EXPECT_EQ(Str(row->AudioFile), Str(line->GetText()));
        EXPECT_EQ(Str(row->Actor), KVO::Id::kHostActor);
        std::string said;
        for (int32_t i = 0; i < row->PageCount(); ++i)
            said += Str(row->Page[i]) + " ";
        EXPECT_EQ(Words(said), Words(Str(text->GetText())));
        // A spoken question's line may use at most two subtitle pages.
        EXPECT_LE(row->PageCount(), 2);
    }
    // This guards against a questions file whose "vo" children vanished, which would make the loop
    // check nothing.
    EXPECT_GE(spoken, 10);
}

TEST_F(VoiceData, EveryPageFitsOnTwoSubtitleLines)
{
    // The font is read from the built folder. It is registered as a memory file under
    // SubTitle::kFont, and a font cache is built over the same bytes, so `face` must stay alive
    // until it is unregistered at the end.
    const std::vector<uint8_t> face = ReadBytes(kBuilt + SubTitle::kFont);
    ASSERT_FALSE(face.empty()) << "the build makes " << SubTitle::kFont;
    RegisterMemoryFile(TString(SubTitle::kFont), face.data(), uint32_t(face.size()));
    TFontCache fonts(face.data(), face.size());
    // LayOut measures text through the text services. They are reset after the loop, so later
    // tests do not see this cache.
    SetTextServices(&fonts, nullptr);
    ASSERT_NE(fonts.Lookup(TString(SubTitle::kFont)), nullptr);
    for (const auto& row : Table().GetRows()) {
        for (int32_t i = 0; i < row->PageCount(); ++i) {
            // The colour array is in r, g, b, a order.
            const float colour[4] = {row->Color.r, row->Color.g, row->Color.b, row->Color.a};
            auto layout = SubTitle::LayOut(row->Page[i], row->FontSize, colour);
            ASSERT_TRUE(layout);
            EXPECT_LE(layout->GetLineCount(), 2) << "row " << row->VOid << ": " << Str(row->Page[i]);
        }
    }
    // Unregistering with a null pointer and size 0 undoes the registration above.
    SetTextServices(nullptr, nullptr);
    RegisterMemoryFile(TString(SubTitle::kFont), nullptr, 0);
}
