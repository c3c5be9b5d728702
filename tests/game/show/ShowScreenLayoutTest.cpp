// The show's screens laid out from the game's own scripts with the fonts
// the build makes: nothing of ours meets the band where the subtitles are
// printed (board, every kind of answer window, the classmate choice, the
// final offer, the endings' banners), and the slips a player met stay
// mended: labels centred in their buttons, a classmate's answer on a line
// of its own on the studio screens, the Save shown as a picture, not a
// button, nothing of the helps' tray left on the final question, and the
// endings' banners clear of the question on the studio's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/event/EventTestSupport.h"
#include "game/show/ShowController.h"
#include "game/show/answer/QWMult.h"
#include "game/show/answer/QWOpenAnswer.h"
#include "game/show/answer/QWTrueFalse.h"
#include "game/show/answer/QWVO.h"
#include "game/show/cast/KChildManager.h"
#include "game/show/question/Question.h"
#include "game/show/screens/ChooseClassmate.h"
#include "game/show/screens/CustomTextEdit.h"
#include "game/show/screens/QContinue.h"
#include "game/show/screens/QShow.h"
#include "game/show/screens/QuestionBoard.h"
#include "game/show/vo/KVOElem.h"
#include "game/show/vo/SubTitle.h"
#include "game/show/vo/VOTable.h"
#include "game/stage/KText.h"
#include "game/stage/anim/ShowAnimLua.h"
#include "platform/AssetManager.h"
#include "platform/AssetNames.h"
#include "platform/StringTable.h"
#include "render/AnimatedTexture.h"
#include "render/FontCache.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "render/TextureLoad.h"
#include "support/HeadlessDisplay.h"
#include "support/ScopedHook.h"
#include "ui/Button.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace show_screen_layout {

const std::string kBuilt = std::string(QUILLORY_ASSET_DIR) + "/";
const std::string kSource = std::string(QUILLORY_SOURCE_DIR) + "/assets/";
const char* const kFonts[] = {"fonts/default.mvec", "fonts/bold.mvec", "fonts/chalk.mvec", "fonts/chalkboard.mvec",
                              KVO::SubTitle::kFont};
const char* const kScripts[] = {"QuestionBoard", "Continue", "chooseclassmate", "QWindow",
                                "QWMult",        "QWVO",     "QWTrueFalse",     "QWEnterAns"};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Describe(const TRect& r)
{
    std::ostringstream out;
    out << "(" << r.left << ", " << r.top << ") - (" << r.right << ", " << r.bottom << ")";
    return out.str();
}

class ShowScreenLayout : public uitest::HostedScriptFixture {
protected:
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        for (const char* font : kFonts) {
            mFiles.push_back(std::make_unique<std::string>(ReadFile(kBuilt + font)));
            ASSERT_FALSE(mFiles.back()->empty()) << "the build makes " << font;
            RegisterMemoryFile(font, mFiles.back()->data(), uint32_t(mFiles.back()->size()));
        }
        const std::string& face = *mFiles.front();
        mFonts = std::make_unique<TFontCache>(reinterpret_cast<const uint8_t*>(face.data()), face.size());
        SetTextServices(mFonts.get(), nullptr);
        for (const char* script : kScripts)
            Add(std::string("scripts/") + script + ".lua", kSource + "scripts/" + script + ".lua");
        Add("scripts/stage.lua", kSource + "scripts/stage.lua");
        Add(Quillory::KChildManager::kRosterFile, kSource + Quillory::KChildManager::kRosterFile);
        ASSERT_TRUE(RegisterCustomTextEdit(mManager.get()));
        ASSERT_TRUE(mManager->RegisterWindowType("Demo", &TWindow::GetCreator));
        // The screens open over a stage-sized window, as over the stage.
        mStage = new TWindow();
        mStage->SetSize(800, 600);
        mManager->GetTopModal()->AddChild(mStage, true);
        eventtest::FreshEventManager();
        mShow = ShowController::Instance();
    }
    void TearDown() override
    {
        delete mStage;
        mManager->HandleEvent(uitest::Ev(kEventIdle));
        KVO::VOTable::Destroy();
        ShowController::Destroy();
        Quillory::KChildManager::Destroy();
        eventtest::FreshEventManager();
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
        for (const char* font : kFonts)
            RegisterMemoryFile(font, nullptr, 0);
        HostedScriptFixture::TearDown();
    }

    void Add(const std::string& name, const std::string& path)
    {
        mFiles.push_back(std::make_unique<std::string>(ReadFile(path)));
        ASSERT_FALSE(mFiles.back()->empty()) << path;
        RegisterMemoryFile(name.c_str(), mFiles.back()->data(), uint32_t(mFiles.back()->size()));
    }

    // Where the subtitles are printed: centred, never left of their least
    // x, from their top down the height of the tallest page of the game's
    // own lines (two lines at the actors' size).
    TRect SubtitleBand()
    {
        KVO::VOTable::Instance()->Load(TString(("::" + kBuilt + "vo/voiceover.xml").c_str()));
        int32_t height = 0;
        for (const auto& row : KVO::VOTable::Instance()->GetRows())
            for (int32_t i = 0; i < row->PageCount(); ++i) {
                auto layout = TTextLayout::Create(row->Page[i], KVO::SubTitle::kWrapWidth,
                                                  KVO::SubTitle::kWrapHeight, 0, KVO::SubTitle::kFont,
                                                  row->FontSize, nullptr);
                if (!layout)
                    continue;
                TRect bounds;
                layout->GetBounds(bounds);
                height = std::max(height, int32_t(bounds.Height()));
            }
        EXPECT_GT(height, 0) << "no subtitle page was laid out";
        return {KVO::SubTitle::kMinLeft, KVO::SubTitle::kTop, 800 - KVO::SubTitle::kMinLeft,
                KVO::SubTitle::kTop + height};
    }

    // The names of the drawn windows under root that meet the band; the
    // full-screen layers (transparent holders) are passed through.
    static std::vector<std::string> Meeting(TWindow* root, const TRect& band)
    {
        std::vector<std::string> meeting;
        std::function<void(TWindow*)> visit = [&](TWindow* parent) {
            for (TWindow* child : parent->GetChildren()) {
                if (!child->HasFlags(kWindowShown))
                    continue;
                const TRect rect = child->GetScreenRect();
                const bool fullScreen = rect.Width() >= 800 && rect.Height() >= 600;
                if (!fullScreen && !TRect::Intersect(rect, band).IsEmpty())
                    meeting.push_back(std::string(child->GetName().c_str()) + " at " + Describe(rect));
                visit(child);
            }
        };
        visit(root);
        return meeting;
    }

    template <class W, class... Args>
    W* Open(Args&... args)
    {
        auto* window = new W(args...);
        mStage->AddChild(window, true);
        return window;
    }

    // Ten multiple-choice questions, two a grade.
    void DealBoard()
    {
        for (int i = 0; i < 10; ++i) {
            auto question = std::make_unique<KQuestion::QMult>();
            question->grade = 1 + i / 2;
            question->subject = "Language Arts";
            mShow->GetRecord().board.push_back(question.get());
            mQuestions.push_back(std::move(question));
        }
    }

    std::vector<std::unique_ptr<std::string>> mFiles;
    std::unique_ptr<TFontCache> mFonts;
    ShowController* mShow = nullptr;
    TWindow* mStage = nullptr;
    std::vector<std::unique_ptr<KQuestion::QMult>> mQuestions;
};

// Each screen as the show puts it up while the host may be speaking.
TEST_F(ShowScreenLayout, NothingOfOursMeetsTheSubtitles)
{
    const TRect band = SubtitleBand();
    GameRecord& record = mShow->GetRecord();
    record.peekCount = record.copyCount = record.saveCount = 1;

    DealBoard();
    TWindow* board = Open<KQuestion::QuestionBoard>();
    EXPECT_EQ(Meeting(board, band), std::vector<std::string>{}) << "the board";
    delete board;

    TWindow* choice = Open<Quillory::ChooseClassmate>();
    EXPECT_EQ(Meeting(choice, band), std::vector<std::string>{}) << "the classmate choice";
    delete choice;

    TWindow* offer = Open<KQuestion::QContinue>();
    EXPECT_EQ(Meeting(offer, band), std::vector<std::string>{}) << "the final offer";
    delete offer;

    KQuestion::QMult mult;
    mult.answers = {TString("a"), TString("b"), TString("c"), TString("d")};
    mult.answerCount = 4;
    KQuestion::QVoiceOver spoken;
    spoken.answers = mult.answers;
    spoken.answerCount = 4;
    KQuestion::QTrueFalse truth;
    KQuestion::QOpenAnswer typed;
    // The board's questions, then the final one (no tray, no Drop Out).
    for (int32_t correct : {0, KQuestion::QWindow::kFinalCount}) {
        record.correctCount = correct;
        TWindow* windows[] = {Open<KQuestion::QWMult>(mult), Open<KQuestion::QWVO>(spoken),
                              Open<KQuestion::QWTrueFalse>(truth), Open<KQuestion::QWOpenAnswer>(typed)};
        for (TWindow* window : windows) {
            EXPECT_EQ(Meeting(window, band), std::vector<std::string>{})
                << window->GetClassName() << (correct ? ", the final question" : "");
            delete window;
        }
    }
}

// The final question has no helps: its tray is hidden, and nothing that
// lay on it (a used help's picture, a caption) is left floating there
// over the studio.
TEST_F(ShowScreenLayout, TheFinalLeavesNothingWhereTheTrayWas)
{
    GameRecord& record = mShow->GetRecord();
    KQuestion::QTrueFalse truth;
    KQuestion::QOpenAnswer typed;
    KQuestion::QMult mult;
    mult.answers = {TString("a"), TString("b")};
    mult.answerCount = 2;
    TWindow* board = Open<KQuestion::QWTrueFalse>(truth);
    TWindow* frame = board->FindChild(TString("btn_frame"));
    ASSERT_NE(frame, nullptr);
    const TRect tray = frame->GetScreenRect();
    EXPECT_GE(Meeting(board, tray).size(), 7u) << "a board question's tray: the frame, three helps, three captions";
    delete board;

    // As the final question comes: every help used up or taken away.
    record.correctCount = KQuestion::QWindow::kFinalCount;
    record.peekCount = record.copyCount = record.saveCount = 0;
    TWindow* windows[] = {Open<KQuestion::QWTrueFalse>(truth), Open<KQuestion::QWOpenAnswer>(typed),
                          Open<KQuestion::QWMult>(mult)};
    for (TWindow* window : windows) {
        EXPECT_EQ(Meeting(window, tray), std::vector<std::string>{}) << window->GetClassName();
        delete window;
    }
}

// The main screen's picture as the question shot frames it, where the
// question and then its explanation stay while a show ends (the studio's
// own check, tests/tools/studio_layout_test.py, projects it there).
const TRect kQuestionOnTheStudioScreen{273, 169, 497, 302};

// The endings' banners, drawn where the show draws them: a banner drops in
// through the band in a frame or two, and from the frame it is below it on
// (its bounces, its shine, its rest) it never comes back into it, nor
// over the question or explanation on the studio's screen.
TEST_F(ShowScreenLayout, TheBannersHangBelowTheSubtitles)
{
    const TRect band = SubtitleBand();
    TAssetManager assets;
    SetAssetManager(&assets);
    auto display = std::make_unique<THeadlessDisplay>();
    TScopedHook loader(&SetTextureLoader, nullptr);
    const char* const banners[] = {"anim/flunkout", "anim/dropout", "anim/takehome"};
    for (const char* banner : banners)
        for (const char* extension : {".xml", ".png"})
            Add(std::string(banner) + extension, kBuilt + banner + extension);
    for (const std::string name : banners) {
        TAnimatedTextureRef banner = TAnimatedTexture::Get(TString((name + ".xml").c_str()));
        ASSERT_TRUE(banner) << name;
        int32_t passing = 0, landed = -1;
        for (int32_t f = 0; f < banner->GetFrameCount(); ++f) {
            const TRect r = banner->GetFrameRect(f);
            int32_t regx = 0, regy = 0;
            banner->GetRegistration(f, regx, regy);
            const int32_t left = int32_t(kShowBannerX) - regx, top = int32_t(kShowBannerY) - regy;
            const TRect placed{left, top, left + r.Width(), top + r.Height()};
            const bool meets = !TRect::Intersect(placed, band).IsEmpty();
            if (landed < 0 && top >= band.bottom)
                landed = f;
            if (landed < 0) {
                passing += meets;
                continue;
            }
            EXPECT_FALSE(meets) << name << " frame " << f << " at " << Describe(placed) << " meets "
                                << Describe(band);
            EXPECT_TRUE(TRect::Intersect(placed, kQuestionOnTheStudioScreen).IsEmpty())
                << name << " frame " << f << " at " << Describe(placed) << " covers the studio screen at "
                << Describe(kQuestionOnTheStudioScreen);
        }
        EXPECT_GE(landed, 0) << name << " never comes below the subtitles";
        EXPECT_LE(passing, 2) << name << " takes " << passing << " frames through the subtitles";
    }
    display.reset();
    TRenderer::Shutdown();
    SetAssetManager(nullptr);
}

// A button's caption sits in the middle of its face, on the stage (Skip,
// Main Menu) as in the answer windows.
TEST_F(ShowScreenLayout, ButtonLabelsAreCentred)
{
    auto* stage = new TWindow();
    stage->SetSize(800, 600);
    mStage->AddChild(stage, true);
    ASSERT_TRUE(mManager->RunWindowScript(stage, TString("scripts/stage.lua")));
    KQuestion::QTrueFalse truth;
    KQuestion::QOpenAnswer typed;
    TWindow* screens[] = {stage, Open<KQuestion::QWTrueFalse>(truth), Open<KQuestion::QWOpenAnswer>(typed)};
    int checked = 0;
    std::function<void(TWindow*)> visit = [&](TWindow* parent) {
        for (TWindow* child : parent->GetChildren()) {
            auto* label = TWindow::Cast<TText>(child->FindChild(TString("label"), 1));
            if (TWindow::Cast<TButton>(child) && label && label != child && label->GetLayout()) {
                TRect bounds;
                label->GetLayout()->GetBounds(bounds);
                const int32_t left = bounds.left, right = label->GetWidth() - bounds.right;
                EXPECT_LE(std::abs(left - right), 2) << child->GetName().c_str() << ": " << left << " px on the left, "
                                                     << right << " on the right";
                ++checked;
            }
            visit(child);
        }
    };
    for (TWindow* screen : screens)
        visit(screen);
    EXPECT_GE(checked, 5);
}

// The studio screens show a classmate's answer under their name, the
// answer on a line of its own, never broken after its first word.
TEST_F(ShowScreenLayout, AClassmatesAnswerStartsALineOfItsOwn)
{
    Add("strings.xml", kSource + "strings.xml");
    TStringTable table;
    ASSERT_TRUE(table.Load(TString("strings.xml")));
    for (const char* answer : {"A painting", "Mississippi", "8", "The water cycle"}) {
        SCOPED_TRACE(answer);
        TString text;
        ASSERT_TRUE(table.GetString(text, TString("questionReveal"), TString("Imelda"), TString(answer)));
        uint32_t size = KQuestion::QShow::kTextBox.size;
        std::unique_ptr<TTextLayout> layout =
            KTex::KText::LayOut(text, TString(KQuestion::QShow::kFont), size, KQuestion::QShow::kTextBox.width,
                                KQuestion::QShow::kTextBox.height, KQuestion::QShow::kLayoutOption, true, nullptr);
        ASSERT_NE(layout, nullptr);
        const std::string shown = text.c_str();
        const size_t at = shown.rfind(answer);
        ASSERT_NE(at, std::string::npos) << shown;
        // The line holding the answer's first character begins with it.
        bool found = false;
        for (const auto& line : layout->GetLines()) {
            for (const TTextRun& run : line->runs) {
                if (run.first <= int32_t(at) && int32_t(at) <= run.last) {
                    found = true;
                    EXPECT_GE(line->runs.front().first, int32_t(at)) << "\"" << shown << "\" puts the answer after "
                                                                     << "other words on its line";
                }
            }
        }
        EXPECT_TRUE(found) << shown;
        // A short answer stays whole on that line.
        if (std::string(answer).size() < 12) {
            int32_t firstLine = -1, lastLine = -1;
            for (size_t i = 0; i < layout->GetLines().size(); ++i)
                for (const TTextRun& run : layout->GetLines()[i]->runs) {
                    if (run.first <= int32_t(at) && int32_t(at) <= run.last)
                        firstLine = int32_t(i);
                    const int32_t end = int32_t(at + std::string(answer).size() - 1);
                    if (run.first <= end && end <= run.last)
                        lastLine = int32_t(i);
                }
            EXPECT_EQ(firstLine, lastLine) << shown;
        }
    }
}

// The Save is applied by the show, never pressed: its badge is a picture
// (no click, no rollover), where Peek and Copy are buttons; and each help's
// caption, the Save's saying it works by itself, fits under it on one line.
TEST_F(ShowScreenLayout, TheSaveIsABadgeThePeekAndCopyAreButtons)
{
    Add("strings.xml", kSource + "strings.xml");
    TStringTable table;
    ASSERT_TRUE(table.Load(TString("strings.xml")));
    for (const char* label : {"QW_PEEK", "QW_COPY", "QW_SAVE"}) {
        TString text;
        ASSERT_TRUE(table.GetString(text, TString(label))) << label;
        mApp.strings[label] = text.c_str();
    }
    mManager->SetTranslateLabels(true);
    GameRecord& record = mShow->GetRecord();
    record.peekCount = record.copyCount = record.saveCount = 1;
    KQuestion::QTrueFalse truth;
    TWindow* window = Open<KQuestion::QWTrueFalse>(truth);
    for (const char* help : {"btn_Peek", "btn_Copy", "btn_Save"}) {
        TWindow* child = window->FindChild(TString(help));
        ASSERT_NE(child, nullptr) << help;
        EXPECT_TRUE(child->HasFlags(kWindowShown)) << help;
        EXPECT_EQ(TWindow::Cast<TButton>(child) != nullptr, std::string(help) != "btn_Save") << help;
    }
    const char* const captions[][2] = {{"txt_peek", "QW_PEEK"}, {"txt_copy", "QW_COPY"}, {"txt_save", "QW_SAVE"}};
    for (const auto& [caption, label] : captions) {
        auto* text = TWindow::Cast<TText>(window->FindChild(TString(caption)));
        ASSERT_TRUE(text && text->GetLayout()) << caption;
        EXPECT_EQ(std::string(text->GetText().c_str()), mApp.strings[label]) << caption;
        TRect bounds;
        text->GetLayout()->GetBounds(bounds);
        EXPECT_EQ(text->GetLayout()->GetLines().size(), 1u) << caption;
        EXPECT_LE(bounds.Width(), text->GetWidth()) << caption;
    }
}

} // namespace show_screen_layout
