// The final offer laid out as the game shows it: the game's own script and
// string table, the chalk font the build makes and the largest amounts a
// show can reach (with honours). The title stands on one line, and every
// text, the amounts in it, fits its box.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/show/GameRecord.h"
#include "game/show/ShowController.h"
#include "game/show/screens/QContinue.h"
#include "game/show/screens/QShow.h"
#include "game/stage/KText.h"
#include "StringTableHost.h"
#include "render/FontCache.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace {

// Script and string table are read from the source tree, the font from the build output; SetUp
// stops if the font came back empty.
const std::string kSource = std::string(QUILLORY_SOURCE_DIR) + "/assets/";
const std::string kBuilt = std::string(QUILLORY_ASSET_DIR) + "/";

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, with no
// error, which is why SetUp checks the font's size.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FinalOfferLayout : public uitest::HostedScriptFixture {
protected:
    // The steps run in this order: the font is registered and cached before the text services take
    // it, and the string-table script exists before the manager is given it and told to translate
    // labels.
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        AddAsset(KQuestion::QContinue::kScript, ReadFile(kSource + KQuestion::QContinue::kScript));
        mFace = ReadFile(kBuilt + KQuestion::QShow::kFont);
        ASSERT_FALSE(mFace.empty()) << "the build makes " << KQuestion::QShow::kFont;
        RegisterMemoryFile(KQuestion::QShow::kFont, mFace.data(), uint32_t(mFace.size()));
        mFonts = std::make_unique<TFontCache>(reinterpret_cast<const uint8_t*>(mFace.data()), mFace.size());
        SetTextServices(mFonts.get(), nullptr);
        // The game's labels, with their arguments.
        ASSERT_TRUE(mStrings.table.Load(TString(("::" + kSource + "strings.xml").c_str())));
        mManager->Init(nullptr);
        mScript = std::make_unique<TWindowScript>(&mStrings);
        mManager->Init(mScript.get());
        mManager->SetTranslateLabels(true);
    }
    // Undoes SetUp in reverse: the show controller goes first, then the text services are cleared
    // before the font cache they point at is freed, then the font file is unregistered.
    void TearDown() override
    {
        ShowController::Destroy();
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
        RegisterMemoryFile(KQuestion::QShow::kFont, nullptr, 0);
        HostedScriptFixture::TearDown();
    }

    showtest::StringTableHost mStrings;
    std::string mFace;
    std::unique_ptr<TFontCache> mFonts;
};

} // namespace

TEST_F(FinalOfferLayout, TheTitleStandsOnOneLineAndEveryTextFitsItsBox)
{
    // The record at its highest: every board question right, the last one answered right and
    // honours on, so the offer shows the largest amounts a show reaches.
    GameRecord& record = ShowController::Instance()->GetRecord();
    record.correctCount = GameRecord::kBoardSize;
    record.answerCorrect = true;
    record.honours = true;
    // The screen is made after the record is set, so its labels take these values.
    auto offer = std::make_unique<KQuestion::QContinue>();
    for (const char* name : {"continue_title", "txt_stakes", "txt_opt0", "txt_opt1"}) {
        SCOPED_TRACE(name);
        auto* text = TWindow::Cast<TText>(offer->FindChild(TString(name)));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->GetLayout(), nullptr);
        EXPECT_TRUE(KTex::KText::FitsBox(*text->GetLayout(), text->GetWidth(), text->GetHeight()))
            << text->GetText().c_str();
        // The title must keep to one line; each other text must show an amount, recognised by its
        // dollar sign.
        if (std::string(name) == "continue_title")
            EXPECT_EQ(text->GetLayout()->GetLineCount(), 1) << text->GetText().c_str();
        else
            EXPECT_NE(std::string(text->GetText().c_str()).find("$"), std::string::npos) << "no amount: " << text->GetText().c_str();
    }
}
