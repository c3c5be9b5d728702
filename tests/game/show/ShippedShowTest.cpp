// A whole show played headless from the game's own question file
// (assets/questions.xml) and the voice-over table the build speaks: the
// player wins it, and every question it meets is a record of the shipped
// set, dealt as the show deals (two of each board grade, a final of grade 6).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "WholeShowFixture.h"
#include "game/show/GameSettings.h"
#include "game/base/MoneyLadder.h"
#include "game/show/screens/QContinue.h"
#include "platform/AssetNames.h"

namespace {

// Replaces the base fixture's loading with the repository's question file and the build's
// voice-over table, and gives the show a settings object that already has one player.
class ShippedShowTest : public wholeshow::WholeShowFixture {
protected:
    void LoadQuestionsAndVoices() override
    {
        // The same "::"-prefixed path is used for the load and for the expected log line below, so
        // the two must stay built alike.
        const std::string file = std::string(QUILLORY_SOURCE_DIR) + "/assets/questions.xml";
        auto db = std::make_unique<KQuestion::QuestionDB>(*MTRandom::Instance());
        db->Load(TString(("::" + file).c_str()));
        // A failing ASSERT only leaves this function, and the log text shows why the file gave no
        // records.
        ASSERT_GT(db->GetCount(), 0) << mLog.Text();
        for (int32_t n = 0; n < db->GetCount(); ++n) {
            KQuestion::QBase* record = db->GetQuestion(n);
            // The later check compares asked questions with these pointers, so it tests identity
            // with a loaded record, not equal text.
            mShipped.insert(record);
            // Drawn by the build at 160 x 160; the fake loader stands in.
            if (!record->dataField.IsEmpty())
                screentest::gPictures[record->dataField.c_str()] = {160, 160};
        }
        // The count must be read here, before the database is moved into Install on the next line
        // and db is left empty.
        mExpectedLines = {"Questions: " + std::to_string(db->GetCount()) + " read from ::" + file,
                          "Voice-over: "};
        KQuestion::QuestionDB::Install(std::move(db));
        KVO::VOTable::Instance()->Load(TString(("::" + std::string(QUILLORY_ASSET_DIR) + "/vo/voiceover.xml").c_str()));
        ASSERT_FALSE(KVO::VOTable::Existing()->GetRows().empty()) << "the build speaks the voice-over table";
    }
    void SetUp() override
    {
        WholeShowFixture::SetUp();
        // A fatal failure in the base SetUp only returned from that call, so this one must stop
        // too, or it would build settings on a broken fixture.
        if (HasFatalFailure())
            return;
        const std::string root = mLog.Path();
        std::filesystem::create_directories(root + "/user");
        // Only the user folder is created, under the log's folder; settings write the player's
        // file there.
        SetAssetFolders((root + "/user").c_str(), (root + "/common").c_str(), (root + "/desktop").c_str());
        // Settings reach the fixture's window manager through the fake host.
        mHost.windows = mManager.get();
        GameSettings::Create(&mHost);
        // Without a player there would be nothing for GetEarnings to report at the end.
        GameSettings::Instance()->CreateNewUser(TString("Ada"));
    }
    void TearDown() override
    {
        WholeShowFixture::TearDown();
        // Settings outlive the show's teardown, so anything the show touches while shutting down
        // still finds them.
        GameSettings::Destroy();
        SetAssetFolders("", "", "");
    }

    std::set<KQuestion::QBase*> mShipped;
    settingstest::FakeSettingsHost mHost;
};

TEST_F(ShippedShowTest, APlayerWinsAShowOfTheShippedQuestions)
{
    StartShow();
    ASSERT_TRUE(mShow->IsRunning());
    std::vector<KQuestion::QBase*> asked;
    bool offered = false;
    const uint32_t start = uitest::gNow;
    // Bounded by 1,800,000 ms on the fake clock; the unsigned difference stays right even if gNow
    // wraps past start.
    while (mShow->IsRunning() && uitest::gNow - start < 30u * 60 * 1000 && !HasFatalFailure()) {
        Pass();
        ChooseFirstClassmateAndTile();
        if (auto* offer = NewWindow<KQuestion::QContinue>()) {
            Mark(offer);
            offered = true;
            Click(offer, "Btn_continue");
        }
        if (auto* window = NewWindow<KQuestion::QWindow>()) {
            Mark(window);
            asked.push_back(window->GetQuestion());
            // The question window stays up for 1500 ms of fake time before the answer is given.
            RunFor(1500);
            Answer(window, true);
        }
    }
    ASSERT_FALSE(mShow->IsRunning()) << "the show did not end; state " << mShow->GetRecord().state << "\n"
                                     << mLog.Text();
    // Ten more seconds let the closing steps run, so whatever they log is caught by the check at
    // the end.
    RunFor(10000);

    EXPECT_TRUE(offered);
    // Ten board questions plus the final make 11.
    ASSERT_EQ(asked.size(), 11u);
    std::multiset<int32_t> grades;
    for (KQuestion::QBase* question : asked) {
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(mShipped.count(question), 1u) << question->question.c_str();
        grades.insert(question->grade);
    }
    EXPECT_EQ(grades, (std::multiset<int32_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6}));
    EXPECT_EQ(asked.back()->grade, 6);
    // No record was asked twice.
    EXPECT_EQ(std::set<KQuestion::QBase*>(asked.begin(), asked.end()).size(), 11u);
    EXPECT_EQ(GameSettings::Instance()->GetEarnings(), MoneyLadderAmount(11));

    std::string unexpected;
    for (const std::string& line : UnexpectedLogLines())
        unexpected += line + "\n";
    // Comparing the joined text with an empty string prints every unexpected line when it fails.
    EXPECT_EQ(unexpected, "");
}

} // namespace
