// The host's voice-over builders: which line each says for the show's state
// and its random draws, what they say when there is nothing to say, and
// the board's remarks that do not repeat.
#include "game/show/vo/VOBuilderSupport.h"

#include "game/show/QuestionTimer.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/vo/VOBuilders.h"

using namespace KVO;
using Strings = std::vector<std::string>;

namespace {

using Builder = std::shared_ptr<KEvent::Event> (*)();

// Gives VOAnswerReaction the no-argument Builder signature so it can sit in kAllBuilders and go
// through Say; the Prestige it writes back is dropped here and checked by the tests that call
// VOAnswerReaction directly.
std::shared_ptr<KEvent::Event> AnswerReaction()
{
    int32_t prestige = 0;
    return VOAnswerReaction(prestige);
}

// Every builder with the Builder signature, in one array so the dummy test can walk them all;
// failures there are reported by index into this array, so its order is what the messages refer
// to.
const Builder kAllBuilders[] = {
    VOQuestionIntro,   VOThinkingPrompt1, VOThinkingPrompt2, VOThinkingPrompt3, VOThinkingPrompt4, AnswerReaction,
    VOGradeComment,    VOIntro,           VOBoard,           VOChooseClassmate, VOHalfway,         VOWelcomeBack,
    VOResume,          VOFinalOffer,      VOFinalOfferAlt,   VOFinalQuestion,   VOWinner,          VOFlunkOut,
    VOFlunkOutA,       VOPeek,            VOClassmateAnswer, VOHelpedAnswer,    VOHelpedAnswerEnd, VOSaveAvailable,
    VOSaveGone,        VOSaveUsed,
};

class VOBuildersTest : public votest::BuilderFixture {};

TEST_F(VOBuildersTest, TheTestTableHasEveryRowAndCategoryTheBuildersAskFor)
{
    for (int32_t id : Id::kAllRows)
        EXPECT_TRUE(Table().FindById(id)) << id;
    for (int32_t category : Id::kAllCategories)
        EXPECT_GE(Table().GetCategory(category).rows.size(), 2u) << category;
}

// Each case takes away one of the two singletons, runs every builder, then brings both back at the
// end of the loop body, so the second case starts from a full controller and table again.
TEST_F(VOBuildersTest, WithoutControllerOrTableEveryBuilderGivesADummyThatEndsAtOnce)
{
    struct Case {
        const char* what;
        bool controller, table;
    };
    for (const Case& c : {Case{"no controller", false, true}, Case{"no table", true, false}}) {
        SCOPED_TRACE(c.what);
        if (!c.controller)
            ShowController::Destroy();
        if (!c.table)
            VOTable::Destroy();
        // Whatever the state says, nothing is said.
        if (ShowController::Existing()) {
            SetPlayed(4);
            AskGrade(2);
        }
        for (size_t i = 0; i < std::size(kAllBuilders); ++i) {
            // Skipped only in the no-controller case, where the table is still there and
            // VOWelcomeBack would speak; with no table it must give a dummy like the rest.
            if (c.table && kAllBuilders[i] == VOWelcomeBack)
                continue; // it needs only the table
            Said said = Say(kAllBuilders[i]);
            EXPECT_TRUE(said.lines.empty()) << "builder " << i;
            // ASSERT rather than EXPECT: a builder that returned something else ends the case
            // here, before Pass and the manager count are checked against a line that may not end.
            ASSERT_TRUE(std::dynamic_pointer_cast<KEvent::eDummy>(said.event)) << "builder " << i;
        }
        // Starts at -1 so the check below shows the builder writes 0 into Prestige on its dummy
        // path, rather than leaving the caller's value alone.
        int32_t prestige = -1;
        EXPECT_TRUE(std::dynamic_pointer_cast<KEvent::eDummy>(VOAnswerReaction(prestige)));
        EXPECT_EQ(prestige, 0);
        Pass(2); // started and finished in the first, pruned in the second
        EXPECT_EQ(Manager().GetCount(), 0u) << "every dummy ended at once";
        // StartController makes a new controller through Instance when it was destroyed and binds
        // the fixture's board and final to it again; Load either reloads the existing table or
        // fills the one Instance just made.
        StartController();
        VOTable::Instance()->Load(TString(votest::Fixture("builders.xml").c_str()));
    }
    // The welcome back needs no controller.
    ShowController::Destroy();
    EXPECT_EQ(Lines(VOWelcomeBack), Strings{"cat 95"});
}

// Every case starts from a reset record with a grade-3 board question asked and nothing played,
// then applies its own tweak. The "save gone, one left" case with no tweak shows a reset record
// has one Save left, so only saveCount 0 lets VOSaveGone speak, while VOSaveAvailable speaks for
// one or two; either says nothing at the final.
TEST_F(VOBuildersTest, FixedRulesByTheRecord)
{
    struct Case {
        const char* what;
        Builder builder;
        std::function<void(GameRecord&)> setUp;
        Strings lines;
    };
    auto none = [](GameRecord&) {};
    const Case cases[] = {
        {"intro", VOIntro, none, {"row 211"}},
        {"resume", VOResume, none, {"row 248"}},
        {"halfway", VOHalfway, none, {"row 257"}},
        {"halfway with honours", VOHalfway, [](GameRecord& r) { r.honours = true; }, {}},
        {"final offer", VOFinalOffer, none, {"cat 9"}},
        {"winner", VOWinner, none, {"cat 13"}},
        {"flunk out, the ending", VOFlunkOutA, none, {"cat 15"}},
        {"classmate's answer", VOClassmateAnswer, none, {"cat 50"}},
        {"helped answer's end", VOHelpedAnswerEnd, none, {"cat 57"}},
        {"save used", VOSaveUsed, none, {"cat 54"}},
        {"welcome back", VOWelcomeBack, none, {"cat 95"}},
        {"save available", VOSaveAvailable, none, {"cat 53"}},
        {"save available, none left", VOSaveAvailable, [](GameRecord& r) { r.saveCount = 0; }, {}},
        {"save available, two left", VOSaveAvailable, [](GameRecord& r) { r.saveCount = 2; }, {"cat 53"}},
        {"save available at the final", VOSaveAvailable, [](GameRecord& r) { r.currentQuestion = r.finalQuestion; },
         {}},
        {"save gone", VOSaveGone, [](GameRecord& r) { r.saveCount = 0; }, {"cat 52"}},
        {"save gone, one left", VOSaveGone, none, {}},
        {"save gone at the final", VOSaveGone,
         [](GameRecord& r) {
             r.saveCount = 0;
             r.currentQuestion = r.finalQuestion;
         },
         {}},
        {"final question, not asked", VOFinalQuestion, none, {}},
        {"choose classmate, none played", VOChooseClassmate, none, {"row 215"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecord();
        AskGrade(3);
        SetPlayed(0);
        c.setUp(Record());
        Said said = Say(c.builder);
        EXPECT_EQ(said.lines, c.lines);
        // A single line must come back as the sound event itself, so LineId can read its id off
        // the result; an empty case must come back as a dummy. Longer results are not checked
        // here.
        if (c.lines.size() == 1) {
            EXPECT_GE(votest::LineId(*said.event), 0) << "the result is the line itself";
        } else if (c.lines.empty()) {
            EXPECT_TRUE(std::dynamic_pointer_cast<KEvent::eDummy>(said.event));
        }
    }
}

// The Peek's side effect on the record is what moves the answer reaction to the helped category
// 56, whatever the timer says.
TEST_F(VOBuildersTest, PeekMarksTheQuestionHelped)
{
    ASSERT_FALSE(Record().helpUsed);
    EXPECT_EQ(Lines(VOPeek), Strings{"cat 17"});
    EXPECT_TRUE(Record().helpUsed);
    // ... so the reaction to the answer is the helped one.
    Record().answerCorrect = true;
    EXPECT_EQ(Lines(AnswerReaction), Strings{"cat 56"});
}

// Records are not reset between rows of a case: each row sets honours, lost and finalOffered and
// the number played afresh. Without honours the third prompt says row played + 196 from three to
// ten played (3 gives 199, 10 gives 206), with 2 and 11 on rows of their own; honours counts one
// more played, so 9 played with honours gives 206, as 10 does without. VOFlunkOut works the same
// way from 184, and a final offer also counts one.
TEST_F(VOBuildersTest, RowsByQuestionsPlayed)
{
    struct Case {
        Builder builder;
        bool honours, lost, finalOffered;
        // Pairs of questions played and the row expected; Describe turns the row into "row N" when
        // it is one of kAllRows, and a 0 expects no line.
        std::vector<std::pair<int32_t, int32_t>> playedToRow; // row 0: nothing said
    };
    const Case cases[] = {
        // The third prompt: played, plus one with honours from two on.
        {VOThinkingPrompt3, false, false, false,
         {{0, 0}, {1, 0}, {2, 197}, {3, 199}, {4, 200}, {5, 201}, {6, 202}, {7, 203}, {8, 204}, {9, 205}, {10, 206},
          {11, 198}}},
        {VOThinkingPrompt3, true, false, false, {{1, 0}, {2, 199}, {9, 206}, {10, 198}, {11, 0}}},
        // Flunked or dropped out: by played, the final offer counting one.
        {VOFlunkOut, false, false, false,
         {{0, 0}, {1, 0}, {2, 184}, {3, 187}, {4, 188}, {5, 189}, {6, 190}, {7, 191}, {8, 192}, {9, 193},
          {10, 194}, {11, 185}}},
        {VOFlunkOut, false, false, true, {{0, 0}, {1, 184}, {10, 185}, {11, 186}}},
        {VOFlunkOut, true, false, false, {{1, 0}, {2, 187}, {10, 185}}},
        {VOFlunkOut, true, false, true, {{0, 0}, {1, 187}, {2, 188}, {10, 186}, {11, 186}}},
        // After a wrong answer with no Save: nothing before six played.
        {VOFlunkOut, false, true, true, {{0, 0}, {5, 0}, {6, 190}, {10, 190}}},
        {VOFlunkOut, true, true, false, {{5, 0}, {6, 191}, {9, 191}}},
        // The classmate choice at fixed points.
        {VOChooseClassmate, false, false, false, {{0, 215}, {2, 216}, {8, 218}}},
    };
    for (const Case& c : cases) {
        for (const auto& [played, row] : c.playedToRow) {
            SCOPED_TRACE("played " + std::to_string(played) + (c.honours ? " honours" : "") + (c.lost ? " lost" : "") +
                         (c.finalOffered ? " final offered" : ""));
            Record().honours = c.honours;
            Record().lost = c.lost;
            Record().finalOffered = c.finalOffered;
            SetPlayed(played);
            EXPECT_EQ(Lines(c.builder), row ? Strings{votest::Describe(row)} : Strings{});
        }
    }
}

// The cases show time bands with edges at 10000 and 25000 ms: below 10000 a right answer gives 45
// and a wrong one 40, up to 24999 they give 46 and 41, and from 25000 47 for right (90000 wrong
// gives 43). No timer falls in the middle band. A helped answer gives 56 whatever the time.
TEST_F(VOBuildersTest, AnswerReactionByTimeTakenRightOrWrong)
{
    struct Case {
        int32_t elapsed; // -1: no timer
        bool correct, helped;
        const char* category;
    };
    const Case cases[] = {
        {-1, true, false, "cat 46"},   {-1, false, false, "cat 41"},   {0, true, false, "cat 45"},
        {9999, false, false, "cat 40"}, {10000, true, false, "cat 46"}, {24999, false, false, "cat 41"},
        {25000, true, false, "cat 47"}, {90000, false, false, "cat 43"}, {-1, true, true, "cat 56"},
        {-1, false, true, "cat 56"},    {3000, false, true, "cat 56"},  {30000, true, true, "cat 56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed) + (c.correct ? " right" : " wrong") + (c.helped ? " helped" : ""));
        Record().answerCorrect = c.correct;
        Record().helpUsed = c.helped;
        // Cleared every case so a no-timer case does not see the timer a previous case left on the
        // controller.
        mShow->SetQuestionTimer(nullptr);
        if (c.elapsed >= 0) {
            // A timer without a window measures on the application time.
            auto timer = Quillory::QuestionTimer::Create(nullptr);
            eventtest::gNow += uint32_t(c.elapsed);
            timer->Stop();
            ASSERT_EQ(timer->GetElapsed(), c.elapsed);
            mShow->SetQuestionTimer(timer);
        }
        int32_t prestige = -1;
        const int32_t since = KEvent::Event::PeekNextId();
        std::shared_ptr<KEvent::Event> line = VOAnswerReaction(prestige);
        // An id at or above the one peeked before the call shows the line was made by this call
        // and not left over from an earlier case.
        ASSERT_GE(line->GetId(), since);
        const int32_t id = votest::LineId(*line);
        EXPECT_EQ(votest::Describe(id), c.category);
        // The trace test notes the test table gives each row its VOid as Prestige, which is why
        // the Prestige can be compared with the line's id.
        EXPECT_EQ(prestige, id) << "the row's Prestige comes back";
    }
}

// A right answer with no timer on a fresh fixture lands in the middle band, so clearing
// kCatRightMiddle empties the very category that would be drawn from.
TEST_F(VOBuildersTest, AnswerReactionFromAnEmptyCategorySaysNothing)
{
    Table().GetCategory(Id::kCatRightMiddle).rows.clear();
    Record().answerCorrect = true;
    int32_t prestige = -1;
    Said said = Say([&] { return VOAnswerReaction(prestige); });
    EXPECT_TRUE(said.lines.empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<KEvent::eDummy>(said.event));
    EXPECT_EQ(prestige, 0);
}

// The fixture's default record has Copies and Peeks both left; seeds 1 to 8 vary rand to show it
// plays no part in that state.
TEST_F(VOBuildersTest, SecondPromptByTheHelpsLeft)
{
    // Both left: always the same category, whatever rand gives.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::srand(seed);
        EXPECT_EQ(Lines(VOThinkingPrompt2), Strings{"cat 5803"});
    }
    // None left: a line that ends at once.
    Record().copyCount = 0;
    Record().peekCount = 0;
    Said none = Say(VOThinkingPrompt2);
    EXPECT_TRUE(none.lines.empty());
    Pass();
    EXPECT_TRUE(none.event->IsFinished());

    struct Case {
        int32_t copies, peeks;
        bool odd;
        const char* category;
    };
    // With one kind of help left, an odd rand gives that help's own category (5801 Copy, 5802
    // Peek) and an even one the common 5804; a negative Peek count is taken as none left, so 3
    // Copies and -1 Peeks behave like Copies only.
    const Case cases[] = {
        {1, 0, true, "cat 5801"}, {1, 0, false, "cat 5804"}, {0, 1, true, "cat 5802"},
        {0, 2, false, "cat 5804"}, {3, -1, true, "cat 5801"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.copies) + " copies " + std::to_string(c.peeks) + " peeks");
        Record().copyCount = c.copies;
        Record().peekCount = c.peeks;
        // SeedRand seeds rand again with the seed it found, so the builder's first rand() is the
        // value whose parity the case asks for.
        SeedRand([&](int r) { return ((r & 1) != 0) == c.odd; });
        EXPECT_EQ(Lines(VOThinkingPrompt2), Strings{c.category});
    }
}

// The branch comes from the show's MTRandom words: the grade branch needs an even word, and with
// honours two even words in a row. By grade, grades 1 to 5 give 4100 + grade and grade 0 gives
// 4000; by count, played gives 4000 + played, honours adding one (9 played gives 4010). The final
// and a full board split on rand's parity: odd 4012, even 4011, or rows 240 and 241 with honours.
TEST_F(VOBuildersTest, QuestionIntroByGradeOrByQuestionsPlayed)
{
    enum Branch { ByGrade, ByCount };
    struct Case {
        Branch branch;
        bool honours;
        int32_t grade, played;
        int randOdd; // -1: rand not needed
        const char* line;
    };
    const Case cases[] = {
        {ByGrade, false, 1, 4, -1, "cat 4101"},
        {ByGrade, false, 5, 0, -1, "cat 4105"},
        {ByGrade, true, 3, 4, -1, "cat 4103"},
        {ByGrade, false, 6, 10, 1, "cat 4012"},
        {ByGrade, false, 6, 10, 0, "cat 4011"},
        {ByGrade, true, 6, 10, 1, "row 240"},
        {ByGrade, true, 6, 10, 0, "row 241"},
        {ByGrade, false, 0, 3, -1, "cat 4000"},
        {ByCount, false, 2, 0, -1, "cat 4000"},
        {ByCount, false, 2, 1, -1, "cat 4001"},
        {ByCount, false, 5, 10, -1, "cat 4010"},
        {ByCount, true, 4, 0, -1, "cat 4001"},
        {ByCount, true, 5, 9, -1, "cat 4010"},
        {ByCount, true, 6, 10, -1, "cat 4011"},
        {ByCount, false, 6, 11, 1, "cat 4012"},
        {ByCount, false, 6, 11, 0, "cat 4011"},
        {ByCount, true, 6, 11, 1, "row 240"},
        {ByCount, true, 6, 11, 0, "row 241"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.branch == ByGrade ? "by grade" : "by count") + (c.honours ? " honours" : "") +
                     " grade " + std::to_string(c.grade) + " played " + std::to_string(c.played));
        Record().honours = c.honours;
        AskGrade(c.grade);
        SetPlayed(c.played);
        // The grade branch takes an even word, with honours two in a row.
        SeedWords([&](MTRandom& r) {
            const bool first = Even(r.NextWord());
            if (!c.honours || !first)
                return first == (c.branch == ByGrade);
            return Even(r.NextWord()) == (c.branch == ByGrade);
        });
        // Only the final and full-board cases draw from rand, so only they need it seeded.
        if (c.randOdd >= 0)
            SeedRand([&](int r) { return (r & 1) == c.randOdd; });
        EXPECT_EQ(Lines(VOQuestionIntro), Strings{c.line});
    }
}

// For the first prompt the first word's fraction of 2^32 picks a third: below 0.33 gives 5104, up
// to 0.67 5001, above that 93; the follow-up from category 100 comes when the double is at most
// 0.1 (0.1001 gives none). For the last prompt uFrom -1 and -2 ask for an even or odd word, and
// the follow-up chance is 0.6.
TEST_F(VOBuildersTest, FirstAndLastPromptsByTheirDraws)
{
    // u from the first word, then the follow-up when a double (two words)
    // is at most the chance.
    struct Case {
        Builder builder;
        double uFrom, uTo; // the first word's band, as a fraction of 2^32
        double dFrom, dTo;
        Strings lines;
    };
    const Case cases[] = {
        {VOThinkingPrompt1, 0.0, 0.33, 0.2, 1.0, {"cat 5104"}},
        {VOThinkingPrompt1, 0.30, 0.33, 0.0, 0.1, {"cat 5104", "cat 100"}},
        {VOThinkingPrompt1, 0.33, 0.34, 0.5, 1.0, {"cat 5001"}},
        {VOThinkingPrompt1, 0.60, 0.67, 0.05, 0.1, {"cat 5001", "cat 100"}},
        {VOThinkingPrompt1, 0.67, 0.68, 0.1001, 0.15, {"cat 93"}},
        {VOThinkingPrompt1, 0.9, 1.0, 0.0, 0.1, {"cat 93", "cat 100"}},
        // The last prompt: even word 5002, odd 93; follow-up up to 0.6.
        {VOThinkingPrompt4, -1.0, -1.0, 0.55, 0.6, {"cat 5002", "cat 100"}},
        {VOThinkingPrompt4, -2.0, -2.0, 0.6001, 0.7, {"cat 93"}},
        {VOThinkingPrompt4, -2.0, -2.0, 0.0, 0.1, {"cat 93", "cat 100"}},
    };
    // One grade-4 board question is current for every case; the prompts' lines depend only on the
    // draws below.
    AskGrade(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0] + (c.lines.size() > 1 ? " and a follow-up" : ""));
        SeedWords([&](MTRandom& r) {
            const uint32_t word = r.NextWord();
            const double u = double(word) / 4294967296.0;
            // The probe draws the word and then the double in the order the builder does, so the
            // seed found puts each draw in its band.
            const bool first = c.uFrom == -1.0 ? Even(word) : c.uFrom == -2.0 ? !Even(word) : u >= c.uFrom && u < c.uTo;
            const double d = r.RandomDouble();
            return first && d >= c.dFrom && d <= c.dTo;
        });
        Said said = Say(c.builder);
        EXPECT_EQ(said.lines, c.lines);
        // Two lines: the result ends with the second.
        EXPECT_EQ(std::dynamic_pointer_cast<KEvent::eWrapper>(said.event) != nullptr, c.lines.size() == 2);
    }
}

// The comment comes exactly when the double is below the grade's chance: a draw just under it
// gives 101 for a right answer or 102 for a wrong one, and a draw at or just over it gives none.
// Grades 1 and 2 share 0.1, and 5 and the final 0.8.
TEST_F(VOBuildersTest, GradeCommentChanceByGrade)
{
    struct Case {
        int32_t grade;
        double chance;
    };
    for (const Case& c : {Case{1, 0.1}, Case{2, 0.1}, Case{3, 0.3}, Case{4, 0.4}, Case{5, 0.8}, Case{6, 0.8}}) {
        SCOPED_TRACE("grade " + std::to_string(c.grade));
        AskGrade(c.grade);
        for (bool correct : {true, false}) {
            Record().answerCorrect = correct;
            Record().helpUsed = false;
            const Strings comment{correct ? "cat 101" : "cat 102"};
            // Just under the chance: a comment; at it: none.
            SeedWords([&](MTRandom& r) {
                const double d = r.RandomDouble();
                return d < c.chance && d > c.chance - 0.02;
            });
            EXPECT_EQ(Lines(VOGradeComment), comment);
            SeedWords([&](MTRandom& r) {
                const double d = r.RandomDouble();
                return d >= c.chance && d < c.chance + 0.02;
            });
            EXPECT_EQ(Lines(VOGradeComment), Strings{});
            // A helped answer gets none.
            Record().helpUsed = true;
            // Even a draw well under every chance gives no comment once the answer was helped.
            SeedWords([](MTRandom& r) { return r.RandomDouble() < 0.05; });
            EXPECT_EQ(Lines(VOGradeComment), Strings{});
        }
    }
}

// Each case starts from a reset record with a grade-2 question asked and five played, so
// VOChooseClassmate is away from the fixed points of RowsByQuestionsPlayed and draws from rand: a
// multiple of five gives row 217, anything else category 2. A Copy makes one rand in four say row
// 118; without one the helped answer is always 56.
TEST_F(VOBuildersTest, RandChoicesBetweenARowAndACategory)
{
    struct Case {
        const char* what;
        Builder builder;
        std::function<void(GameRecord&)> setUp;
        std::function<bool(int)> rand;
        Strings lines;
    };
    auto odd = [](int r) { return (r & 1) != 0; };
    auto even = [](int r) { return (r & 1) == 0; };
    auto atFinal = [](GameRecord& r) { r.currentQuestion = r.finalQuestion; };
    const Case cases[] = {
        {"final offer, other way, odd", VOFinalOfferAlt, [](GameRecord&) {}, odd, {"row 242"}},
        {"final offer, other way, even", VOFinalOfferAlt, [](GameRecord&) {}, even, {"row 241"}},
        {"final question, odd", VOFinalQuestion, atFinal, odd, {"row 240"}},
        {"final question, even", VOFinalQuestion, atFinal, even, {"cat 4011"}},
        {"final question with honours, odd", VOFinalQuestion,
         [&](GameRecord& r) {
             atFinal(r);
             r.honours = true;
         },
         odd, {"row 240"}},
        {"final question with honours, even", VOFinalQuestion,
         [&](GameRecord& r) {
             atFinal(r);
             r.honours = true;
         },
         even, {"row 241"}},
        {"helped after a Copy, one in four", VOHelpedAnswer, [](GameRecord& r) { r.copyUsed = true; },
         [](int r) { return r % 4 == 0; }, {"row 118"}},
        {"helped after a Copy, otherwise", VOHelpedAnswer, [](GameRecord& r) { r.copyUsed = true; },
         [](int r) { return r % 4 == 3; }, {"cat 56"}},
        {"helped without a Copy", VOHelpedAnswer, [](GameRecord&) {}, [](int r) { return r % 4 == 0; }, {"cat 56"}},
        {"choose classmate, one in five", VOChooseClassmate, [](GameRecord&) {}, [](int r) { return r % 5 == 0; },
         {"row 217"}},
        {"choose classmate, otherwise", VOChooseClassmate, [](GameRecord&) {}, [](int r) { return r % 5 == 4; },
         {"cat 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetRecord();
        AskGrade(2);
        SetPlayed(5);
        c.setUp(Record());
        SeedRand(c.rand);
        EXPECT_EQ(Lines(c.builder), c.lines);
    }
}

class VOBoardTest : public VOBuildersTest {
protected:
    // The board remarks, in the order the category hands them out.
    void SetRemarks(const std::vector<int32_t>& ids)
    {
        // Rebuilds the remark category as the given rows in the given order, and an id may be
        // listed more than once, each time adding the same row; the cursor goes back to 0 so the
        // next remark is handed out from the first entry.
        VOCategory& remarks = Table().GetCategory(Id::kCatBoardRemark);
        std::vector<std::shared_ptr<KVOElem>> rows;
        for (int32_t id : ids) {
            auto it = std::find_if(remarks.rows.begin(), remarks.rows.end(),
                                   [&](const std::shared_ptr<KVOElem>& row) { return row->VOid == id; });
            // ASSERT_NE ends only this helper on a missing id; the test goes on with the category
            // unchanged.
            ASSERT_NE(it, remarks.rows.end()) << id;
            rows.push_back(*it);
        }
        remarks.rows = rows;
        remarks.cursor = 0;
    }
    // A multiple of four from the next rand is what makes the board add a remark; any other value
    // leaves the board's line alone.
    static void WithRemark() { SeedRand([](int r) { return r % 4 == 0; }); }
};

TEST_F(VOBoardTest, FirstAndLastBoards)
{
    struct Case {
        int32_t played;
        bool honours;
        Strings lines;
    };
    // With nothing played the board always says row 258; with ten played it says category 9, as
    // the final offer does, unless honours leave it silent.
    for (const Case& c : {Case{0, false, {"row 258"}}, Case{0, true, {"row 258"}}, Case{10, false, {"cat 9"}},
                          Case{10, true, {}}}) {
        SCOPED_TRACE("played " + std::to_string(c.played) + (c.honours ? " honours" : ""));
        SetPlayed(c.played);
        Record().honours = c.honours;
        EXPECT_EQ(Lines(VOBoard), c.lines);
    }
}

TEST_F(VOBoardTest, OneBoardInFourAddsARemarkThatIsNotTheLastOne)
{
    SetPlayed(3);
    // A rand of 1 modulo 4 gives the board line without a remark, and no remark is recorded on the
    // controller.
    SeedRand([](int r) { return r % 4 == 1; });
    Said plain = Say(VOBoard);
    EXPECT_EQ(plain.lines, Strings{"cat 5"});
    EXPECT_EQ(mShow->GetLastBoardRemark(), 0);

    SetRemarks({31, 32, 33, 34});
    WithRemark();
    Said first = Say(VOBoard);
    // Remark row 31 is described as category 3; with two lines the result is a wrapper, and the
    // controller remembers 31 as the last remark.
    EXPECT_EQ(first.lines, (Strings{"cat 5", "cat 3"}));
    ASSERT_TRUE(std::dynamic_pointer_cast<KEvent::eWrapper>(first.event));
    EXPECT_EQ(mShow->GetLastBoardRemark(), 31);

    // The remark at the cursor is the one made last: the next one is taken.
    SetRemarks({33, 34, 31, 32});
    mShow->SetLastBoardRemark(33);
    WithRemark();
    Say(VOBoard);
    EXPECT_EQ(mShow->GetLastBoardRemark(), 34);

    // A new show forgets it.
    mShow->SetRunning(true);
    EXPECT_EQ(mShow->GetLastBoardRemark(), 0);
}

// The board keeps asking the category for another remark while it gets the last one made, for at
// most nine tries. Eight repeats then 32 ends on 32, nine repeats says 31 again, and a category
// holding only 31 says 31 again too.
TEST_F(VOBoardTest, TheRemarkRepeatsOnlyWhenNineTriesFindNoOther)
{
    struct Case {
        std::vector<int32_t> order;
        int32_t chosen;
    };
    const Case cases[] = {
        // Eight repeats, then another row on the ninth try: taken.
        {{31, 31, 31, 31, 31, 31, 31, 31, 32}, 32},
        // Nine repeats: the ninth is said again.
        {{31, 31, 31, 31, 31, 31, 31, 31, 31, 32}, 31},
        // The only remark there is.
        {{31}, 31},
    };
    SetPlayed(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order.size()) + " rows");
        SetRemarks(c.order);
        mShow->SetLastBoardRemark(31);
        WithRemark();
        EXPECT_EQ(Lines(VOBoard), (Strings{"cat 5", "cat 3"}));
        EXPECT_EQ(mShow->GetLastBoardRemark(), c.chosen);
    }
    // No remarks at all: the board's line alone.
    Table().GetCategory(Id::kCatBoardRemark).rows.clear();
    WithRemark();
    EXPECT_EQ(Lines(VOBoard), Strings{"cat 5"});
}

} // namespace
