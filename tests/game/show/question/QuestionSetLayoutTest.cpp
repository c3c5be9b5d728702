// The game's own question file laid out as the show lays it out, with the
// chalk font the build makes: the font draws every character of the texts,
// every question and explanation fits its chalkboard without shrinking past
// a readable size, every option of a multiple-choice question fits its
// button on one line, and every accepted form of a typed answer fits the
// answer line (the answer windows built from their own scripts).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/base/MTRandom.h"
#include "game/show/answer/QWMult.h"
#include "game/show/answer/QWOpenAnswer.h"
#include "game/show/question/QuestionDB.h"
#include "game/show/screens/CustomTextEdit.h"
#include "game/show/screens/QShow.h"
#include "game/show/screens/QShowPic.h"
#include "game/stage/KText.h"
#include "platform/AssetNames.h"
#include "render/FontCache.h"
#include "render/TextChars.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "render/VecFont.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"
#include "ui/TextEdit.h"

using namespace KQuestion;

namespace {

const std::string kSource = std::string(QUILLORY_SOURCE_DIR) + "/assets/";
const std::string kBuilt = std::string(QUILLORY_ASSET_DIR) + "/";

// The smallest sizes the fitting may come down to (it shrinks 36 to 32, 25,
// 17, 10 and 24 to 21, 16, 11): the text stays readable on the studio
// screens at these. A question is read in the time it is on the board; an
// explanation, longer, may take the next size down.
constexpr uint32_t kQuestionMinSize = 25;    // the plain board
constexpr uint32_t kPictureMinSize = 16;     // beside a picture
constexpr uint32_t kExplanationMinSize = 17; // the plain board

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class QuestionSetLayout : public uitest::HostedScriptFixture {
protected:
    static void SetUpTestSuite()
    {
        sRandom = new MTRandom();
        sDb = new QuestionDB(*sRandom);
        sDb->Load(TString(("::" + kSource + "questions.xml").c_str()));
    }
    static void TearDownTestSuite()
    {
        delete sDb;
        delete sRandom;
    }
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        for (const char* script : {"scripts/QWindow.lua", "scripts/QWMult.lua", "scripts/QWEnterAns.lua"})
            AddAsset(script, ReadFile(kSource + script));
        mFace = ReadFile(kBuilt + QShow::kFont);
        ASSERT_FALSE(mFace.empty()) << "the build makes " << QShow::kFont;
        RegisterMemoryFile(QShow::kFont, mFace.data(), uint32_t(mFace.size()));
        mFonts = std::make_unique<TFontCache>(reinterpret_cast<const uint8_t*>(mFace.data()), mFace.size());
        SetTextServices(mFonts.get(), nullptr);
        ASSERT_NE(mFonts->Lookup(TString(QShow::kFont)), nullptr);
    }
    void TearDown() override
    {
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
        RegisterMemoryFile(QShow::kFont, nullptr, 0);
        HostedScriptFixture::TearDown();
    }

    // The size the board's fitting settles on for text in box, 0 when the
    // text does not fit at any size it tries.
    static uint32_t FittedSize(const TString& text, const QShow::TextBox& box)
    {
        uint32_t size = box.size;
        std::unique_ptr<TTextLayout> layout = KTex::KText::LayOut(
            text, TString(QShow::kFont), size, box.width, box.height, QShow::kLayoutOption, true, nullptr);
        return layout && KTex::KText::FitsBox(*layout, box.width, box.height) ? size : 0;
    }

    // The records of one kind, by number.
    template <class Record>
    static std::vector<std::pair<int32_t, Record*>> Records()
    {
        std::vector<std::pair<int32_t, Record*>> records;
        for (int32_t n = 0; n < sDb->GetCount(); ++n)
            if (auto* record = dynamic_cast<Record*>(sDb->GetQuestion(n)))
                records.emplace_back(n, record);
        return records;
    }
    // Whether the text window shows its text whole on one line.
    static bool OnOneLine(TText& text)
    {
        const TTextLayout* layout = text.GetLayout();
        return layout && layout->GetLineCount() == 1 &&
               KTex::KText::FitsBox(*layout, text.GetWidth(), text.GetHeight());
    }

    static MTRandom* sRandom;
    static QuestionDB* sDb;
    std::string mFace;
    std::unique_ptr<TFontCache> mFonts;
};

MTRandom* QuestionSetLayout::sRandom = nullptr;
QuestionDB* QuestionSetLayout::sDb = nullptr;

} // namespace

// A character the chalk font lacks would be drawn from the fallback font,
// or not at all: every character of what the screens show (the
// multiplication sign too) is in the chalk font itself.
TEST_F(QuestionSetLayout, TheChalkFontDrawsEveryCharacterOfTheTexts)
{
    TVecFont* font = mFonts->Lookup(TString(QShow::kFont));
    ASSERT_NE(font, nullptr);
    ASSERT_GT(sDb->GetCount(), 0);
    std::set<uint32_t> missing;
    bool beyondAscii = false;
    for (int32_t n = 0; n < sDb->GetCount(); ++n) {
        QBase* record = sDb->GetQuestion(n);
        for (const TString* shown : {&record->question, &record->correct, &record->incorrect1, &record->incorrect2,
                                     &record->incorrect3, &record->explanation}) {
            size_t at = 0;
            uint32_t code = 0;
            bool escaped = false;
            while (ReadTextChar(shown->c_str(), shown->Length(), at, code, escaped)) {
                beyondAscii |= code > 0x7E;
                if (font->FindGlyph(code) < 0 && missing.insert(code).second)
                    ADD_FAILURE() << "U+" << std::hex << code << " in: " << shown->c_str();
            }
        }
    }
    EXPECT_TRUE(beyondAscii) << "the texts hold the multiplication sign";
}

// The question goes on the board the show picks for its kind (beside the
// picture for a picture question); the explanation and the classmates'
// typed answers go on the plain board.
TEST_F(QuestionSetLayout, EveryQuestionAndExplanationFitsItsChalkboard)
{
    ASSERT_GT(sDb->GetCount(), 0);
    for (int32_t n = 0; n < sDb->GetCount(); ++n) {
        QBase* record = sDb->GetQuestion(n);
        SCOPED_TRACE(std::to_string(n) + ": " + record->question.c_str());
        const bool picture = record->type == 3;
        const uint32_t question = FittedSize(record->question, picture ? QShowPic::kPicTextBox : QShow::kTextBox);
        EXPECT_GE(question, picture ? kPictureMinSize : kQuestionMinSize);
        EXPECT_GE(FittedSize(record->explanation, QShow::kTextBox), kExplanationMinSize)
            << record->explanation.c_str();
    }
}

TEST_F(QuestionSetLayout, EveryOptionFitsItsButtonOnOneLine)
{
    int checked = 0;
    for (const auto& [n, mult] : Records<QMult>()) {
        SCOPED_TRACE(std::to_string(n) + ": " + mult->question.c_str());
        auto window = std::make_unique<QWMult>(*mult);
        for (size_t option = 0; option < mult->answers.size(); ++option) {
            const std::string name = "txt_opt" + std::to_string(option);
            auto* text = TWindow::Cast<TText>(window->FindChild(TString(name.c_str())));
            ASSERT_NE(text, nullptr) << name;
            EXPECT_STREQ(text->GetText().c_str(), mult->answers[option].c_str());
            EXPECT_TRUE(OnOneLine(*text)) << mult->answers[option].c_str();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The answer line is the only limit on a typed answer's accepted forms: each
// is no longer than the line's text edit takes and is seen whole on it.
TEST_F(QuestionSetLayout, EveryAcceptedTypedAnswerFitsTheAnswerLine)
{
    ASSERT_TRUE(RegisterCustomTextEdit(mManager.get()));
    int checked = 0;
    for (const auto& [n, typed] : Records<QOpenAnswer>()) {
        SCOPED_TRACE(std::to_string(n) + ": " + typed->question.c_str());
        auto window = std::make_unique<QWOpenAnswer>(*typed);
        auto* line = TWindow::Cast<TTextEdit>(window->FindChild(TString("txt_enterAnswer")));
        ASSERT_NE(line, nullptr);
        for (const TString& form :
             {UnescapeMarkup(typed->correct), typed->alternate1, typed->alternate2, typed->alternate3}) {
            if (form.IsEmpty())
                continue;
            EXPECT_LE(int32_t(form.Length()), line->GetMaxLength()) << form.c_str();
            line->SetText(form);
            EXPECT_TRUE(OnOneLine(*line)) << form.c_str();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}
