// The game's own question file, assets/questions.xml, read through the
// database as the show reads it: enough questions of every grade, subject
// and kind, every grade dealable with different subjects, every question
// answerable and its classmates' wrong answers filled in, no question asked
// twice, texts the markup shows as written (multiplication with its sign),
// the pictures the build draws, and the voice lines the voice-over
// questions name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "ShippedQuestionsFixture.h"
#include "game/show/AnswerMatch.h"
#include "game/show/NumberWords.h"
#include "game/show/answer/QWOpenAnswer.h"
#include "game/base/MTRandom.h"
#include "game/show/question/QuestionDB.h"
#include "platform/StringTable.h"
#include "platform/XmlNode.h"
#include "platform/XmlParser.h"
#include "render/ImageDecode.h"
#include "support/TempFolder.h"

using namespace KQuestion;

namespace {

const std::string kAssets = std::string(QUILLORY_SOURCE_DIR) + "/assets/";

bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Str(const TString& text)
{
    return text.c_str();
}

// Lower case, letters, digits and apostrophes kept, every other run of
// characters one blank: "The Nile!" and "the  nile" read alike, "its" and
// "it's" do not.
std::string Normalised(const TString& text)
{
    std::string out;
    for (const char* c = text.c_str(); *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (std::isalnum(ch) || ch == '\'')
            out += char(std::tolower(ch));
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

class QuestionSet : public ShippedQuestionsFixture {};

// A number up to 99 in words as a player types them: "forty-two", "forty
// two" and "fortytwo".
std::vector<std::string> SpelledNumber(int n)
{
    static const char* const kOnes[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                                        "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                                        "seventeen", "eighteen", "nineteen"};
    static const char* const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
                                        "ninety"};
    if (n < 20)
        return {kOnes[n]};
    if (n % 10 == 0)
        return {kTens[n / 10]};
    std::vector<std::string> forms;
    for (const char* joint : {"-", " ", ""})
        forms.push_back(std::string(kTens[n / 10]) + joint + kOnes[n % 10]);
    return forms;
}

// The multiplication sign, the one character beyond ASCII the texts use
// (the chalk font draws it: the layout tests check every character).
const std::string kTimes = "\xC3\x97";

bool IsTerm(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '(' || c == ')';
}

// A letter x between two terms ("5 x 2", "3x4", "length x width") writes a
// multiplication; an x standing alone ("words that end in x, add es") does
// not.
bool WritesTimesAsX(const std::string& text)
{
    for (size_t at = 1; at + 1 < text.size(); ++at) {
        if (text[at] != 'x' && text[at] != 'X')
            continue;
        const bool tight = std::isdigit(static_cast<unsigned char>(text[at - 1])) &&
                           std::isdigit(static_cast<unsigned char>(text[at + 1]));
        const bool spaced = at >= 2 && at + 2 < text.size() && text[at - 1] == ' ' && text[at + 1] == ' ' &&
                            IsTerm(text[at - 2]) && IsTerm(text[at + 2]);
        if (tight || spaced)
            return true;
    }
    return false;
}

// Every text that is form with one slip in one of its words: a letter
// missing, doubled, or swapped with the next one.
struct Slip {
    std::string text;
    std::string word; // the slipped word
};
std::vector<Slip> Slips(const std::string& form)
{
    std::vector<Slip> slips;
    size_t start = 0;
    for (size_t end = 0; end <= form.size(); ++end) {
        if (end < form.size() && std::isalpha(static_cast<unsigned char>(form[end])))
            continue;
        const std::string before = form.substr(0, start), word = form.substr(start, end - start),
                          after = form.substr(end);
        for (size_t i = 0; i < word.size(); ++i) {
            std::string missing = word, doubled = word, swapped = word;
            missing.erase(i, 1);
            doubled.insert(i, 1, word[i]);
            slips.push_back({before + missing + after, missing});
            slips.push_back({before + doubled + after, doubled});
            if (i + 1 < word.size() && word[i] != word[i + 1]) {
                std::swap(swapped[i], swapped[i + 1]);
                slips.push_back({before + swapped + after, swapped});
            }
        }
        start = end + 1;
    }
    return slips;
}

} // namespace

TEST_F(QuestionSet, TheStringTableNamesTheFileAndEveryElementLoads)
{
    TStringTable table;
    ASSERT_TRUE(table.Load(TString(("::" + kAssets + "strings.xml").c_str())));
    TString name;
    EXPECT_TRUE(table.GetString(name, TString("_QUESTION_DB")));
    EXPECT_EQ(Str(name), "questions.xml");

    // Every question element of the file became a record.
    std::ifstream in(kAssets + "questions.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string raw = text.str();
    size_t elements = 0;
    for (size_t at = raw.find("<type>"); at != std::string::npos; at = raw.find("<type>", at + 1))
        ++elements;
    EXPECT_EQ(size_t(sDb->GetCount()), elements);
}

// A typed answer that is a number takes that number, in digits or words,
// and a slip in a word ("fity-four", "fiftyfuor"), but no other number from
// 0 to 99: not in digits, not in words, not in words with a letter missing
// ("fourty-four" for 54, "twenty-fiv" for 26). It needs no alternate for
// its words.
TEST_F(QuestionSet, TypedNumbersTakeTheirNumberWithASlipAndNoOtherNumber)
{
    // A word of two letters takes no slip; these are as near another
    // number word as their own and read as no number.
    const std::set<std::string> kAmbiguous = {"sixt", "sixy", "sevent", "seveny", "eightt"};
    int numbers = 0;
    for (QBase* record : All()) {
        int64_t n = -1;
        if (!dynamic_cast<QOpenAnswer*>(record) || !ReadWholeNumber(record->correct, n) || n > 99)
            continue;
        ++numbers;
        SCOPED_TRACE(Str(record->question));
        auto right = [&](const std::string& typed) { return QWOpenAnswer::Matches(*record, TString(typed.c_str())); };
        for (const TString* alternate : {&record->alternate1, &record->alternate2, &record->alternate3}) {
            int64_t same = -1;
            EXPECT_FALSE(ReadWholeNumber(*alternate, same) && same == n) << "an alternate repeats the number";
        }
        const std::vector<std::string> own = SpelledNumber(int(n));
        EXPECT_TRUE(right(std::to_string(n)));
        for (const std::string& form : own) {
            EXPECT_TRUE(right(form)) << form;
            for (const Slip& slip : Slips(form))
                EXPECT_EQ(right(slip.text), slip.word.size() >= 3 && !kAmbiguous.count(slip.word)) << slip.text;
        }
        for (int other = 0; other <= 99; ++other) {
            if (other == n)
                continue;
            EXPECT_FALSE(right(std::to_string(other))) << other;
            for (const std::string& form : SpelledNumber(other)) {
                EXPECT_FALSE(right(form)) << form;
                for (size_t i = 0; i < form.size(); ++i) {
                    std::string missing = form;
                    missing.erase(i, 1);
                    // "eighty" less its y is the right "eight"
                    if (std::isalpha(static_cast<unsigned char>(form[i])) &&
                        std::find(own.begin(), own.end(), missing) == own.end()) {
                        EXPECT_FALSE(right(missing)) << missing;
                    }
                }
            }
        }
    }
    EXPECT_GE(numbers, 10);
}

// Enough questions that a player meets few repeats for weeks: every board
// grade has every subject many times over, the finals every subject, and
// every grade has each kind of question in about the same share.
TEST_F(QuestionSet, EveryGradeHasEnoughOfEverySubjectAndKind)
{
    const char* const subjects[] = {"Art", "Geography", "History", "Language", "Math", "Music", "Science"};
    struct Kind {
        int32_t type;
        const char* name;
        int minPercent, maxPercent;
    } kinds[] = {
        {1, "multiple choice", 40, 65}, {2, "true or false", 10, 25}, {3, "picture", 7, 20},
        {5, "spoken", 4, 14},           {6, "typed", 7, 20},
    };
    size_t total = 0;
    for (int32_t grade = 1; grade <= QuestionDB::kFinalGrade; ++grade) {
        SCOPED_TRACE(grade);
        const bool final = grade == QuestionDB::kFinalGrade;
        const std::vector<QBase*>& bucket = sDb->GetBucket(grade);
        total += bucket.size();
        EXPECT_GE(bucket.size(), final ? 60u : 100u);
        std::map<std::string, int> perSubject;
        std::map<int32_t, int> perType;
        for (QBase* record : bucket) {
            ++perSubject[Str(record->subject)];
            ++perType[record->type];
        }
        for (const char* subject : subjects)
            EXPECT_GE(perSubject[subject], final ? 5 : 10) << subject;
        for (const Kind& kind : kinds) {
            const int percent = int(100 * perType[kind.type] / std::max<size_t>(bucket.size(), 1));
            EXPECT_GE(percent, kind.minPercent) << kind.name;
            EXPECT_LE(percent, kind.maxPercent) << kind.name;
        }
    }
    EXPECT_GE(total, 560u);
}

// A question asked twice: the same text (picture questions may share one,
// each with its own picture and its own answers), or the same text with
// the same answers.
TEST_F(QuestionSet, NoTwoQuestionsAreAlike)
{
    std::map<std::string, int32_t> texts, asked;
    for (int32_t n = 0; n < sDb->GetCount(); ++n) {
        QBase* record = sDb->GetQuestion(n);
        SCOPED_TRACE(std::to_string(n) + ": " + Str(record->question));
        const std::string text = Normalised(record->question);
        const bool picture = record->type == 3;
        const auto [seen, fresh] = texts.emplace(picture ? text + "|" + Str(record->dataField) : text, n);
        EXPECT_TRUE(fresh) << "asked as question " << seen->second;
        std::vector<std::string> answers = {Normalised(record->correct)};
        for (const TString* incorrect : {&record->incorrect1, &record->incorrect2, &record->incorrect3})
            answers.push_back(Normalised(*incorrect));
        std::sort(answers.begin() + 1, answers.end());
        std::string key = text;
        for (const std::string& answer : answers)
            key += "|" + answer;
        const auto [same, other] = asked.emplace(key, n);
        EXPECT_TRUE(other) << "the same as question " << same->second;
    }
}

// Read as a player reads them (case and punctuation aside), the choices
// differ, and the right answer, or a typed answer's accepted forms, is none
// of the wrong ones.
TEST_F(QuestionSet, ChoicesDifferAndTheRightOneIsNotAmongTheWrongOnes)
{
    for (int32_t n = 0; n < sDb->GetCount(); ++n) {
        QBase* record = sDb->GetQuestion(n);
        SCOPED_TRACE(std::to_string(n) + ": " + Str(record->question));
        std::set<std::string> right = {Normalised(record->correct)};
        if (dynamic_cast<QOpenAnswer*>(record)) {
            for (const TString* alternate : {&record->alternate1, &record->alternate2, &record->alternate3})
                if (!alternate->IsEmpty())
                    right.insert(Normalised(*alternate));
        }
        std::set<std::string> wrong;
        size_t wrongCount = 0;
        for (const TString* incorrect : {&record->incorrect1, &record->incorrect2, &record->incorrect3}) {
            if (incorrect->IsEmpty())
                continue;
            ++wrongCount;
            wrong.insert(Normalised(*incorrect));
            EXPECT_EQ(right.count(Normalised(*incorrect)), 0u) << incorrect->c_str();
        }
        EXPECT_EQ(wrong.size(), wrongCount);
        if (auto* mult = dynamic_cast<QMult*>(record)) {
            std::set<std::string> options;
            for (const TString& answer : mult->answers)
                options.insert(Normalised(answer));
            EXPECT_EQ(options.size(), mult->answers.size());
        }
    }
}

TEST_F(QuestionSet, EveryGradeIsDealableWithDifferentSubjects)
{
    EXPECT_TRUE(sDb->GetBucket(0).empty());
    std::set<std::string> allSubjects;
    for (int32_t grade = 1; grade <= QuestionDB::kFinalGrade; ++grade) {
        SCOPED_TRACE(grade);
        const std::vector<QBase*>& bucket = sDb->GetBucket(grade);
        EXPECT_GE(bucket.size(), 30u);
        std::map<std::string, int> subjects;
        for (QBase* record : bucket)
            ++subjects[Str(record->subject)];
        EXPECT_GE(subjects.size(), 6u);
        for (const auto& [subject, count] : subjects) {
            allSubjects.insert(subject);
            // no subject fills so much of a bucket that pairs would often share it
            EXPECT_LE(count * 3, int(bucket.size())) << subject;
        }
    }
    const std::set<std::string> want = {"Art", "Geography", "History", "Language", "Math", "Music", "Science"};
    EXPECT_EQ(allSubjects, want);

    for (bool honours : {false, true}) {
        for (uint32_t seed = 1; seed <= 100; ++seed) {
            SCOPED_TRACE(seed);
            MTRandom random;
            random.Seed(seed);
            QuestionDB db(random);
            db.Load(TString(("::" + kAssets + "questions.xml").c_str()));
            std::vector<QBase*> board;
            QBase* final = db.Deal(board, honours);
            ASSERT_EQ(board.size(), 10u);
            ASSERT_NE(final, nullptr);
            EXPECT_EQ(final->grade, 6);
            EXPECT_EQ(std::set<QBase*>(board.begin(), board.end()).size(), 10u);
            for (size_t i = 0; i < board.size(); i += 2)
                EXPECT_NE(board[i]->subject, board[i + 1]->subject);
        }
    }
}

TEST_F(QuestionSet, EveryQuestionIsAnswerableAndHasWrongAnswers)
{
    std::set<std::string> kinds;
    int typedWithAlternates = 0;
    for (QBase* record : All()) {
        SCOPED_TRACE(Str(record->question));
        EXPECT_FALSE(record->question.IsEmpty());
        EXPECT_FALSE(record->explanation.IsEmpty());
        // the classmates' wrong answer, for every type
        EXPECT_FALSE(record->incorrect1.IsEmpty());
        const TString wrong = record->GetWrongAnswer(*sRandom);
        EXPECT_FALSE(wrong.IsEmpty());
        EXPECT_NE(wrong, record->correct);
        if (auto* mult = dynamic_cast<QMult*>(record)) {
            kinds.insert(dynamic_cast<QVoiceOver*>(record) ? "voice" : record->type == 3 ? "picture" : "mult");
            EXPECT_GE(mult->answerCount, 3);
            EXPECT_EQ(std::count(mult->answers.begin(), mult->answers.end(), record->correct), 1);
            std::set<std::string> distinct;
            for (const TString& answer : mult->answers)
                distinct.insert(Str(answer));
            EXPECT_EQ(distinct.size(), mult->answers.size());
        } else if (auto* truth = dynamic_cast<QTrueFalse*>(record)) {
            kinds.insert(record->type == 3 ? "picture true-false" : "true-false");
            EXPECT_TRUE(record->correct == "true" || record->correct == "false");
            EXPECT_EQ(Str(record->incorrect1).size(), truth->answerIsTrue ? 5u : 4u);
        } else if (dynamic_cast<QOpenAnswer*>(record)) {
            kinds.insert("typed");
            std::vector<TString> accepted = {record->correct};
            for (const TString* alternate : {&record->alternate1, &record->alternate2, &record->alternate3})
                if (!alternate->IsEmpty())
                    accepted.push_back(*alternate);
            typedWithAlternates += accepted.size() > 1;
            // no wrong answer of a classmate passes for a right one
            for (const TString* incorrect : {&record->incorrect1, &record->incorrect2, &record->incorrect3}) {
                for (const TString& answer : accepted) {
                    if (!incorrect->IsEmpty()) {
                        EXPECT_FALSE(AnswerMatches(*incorrect, answer)) << incorrect->c_str();
                    }
                }
            }
        } else {
            ADD_FAILURE() << "record of no answer kind";
        }
    }
    const std::set<std::string> want = {"mult", "true-false", "picture", "picture true-false", "voice", "typed"};
    EXPECT_EQ(kinds, want);
    EXPECT_GE(typedWithAlternates, 5);
}

// The markup would read '<', '>' and backslashes; the XML reader would drop
// double quotes and read '&' as the start of an entity.
TEST_F(QuestionSet, TextsAreShownAsWritten)
{
    std::ifstream in(kAssets + "questions.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string raw = text.str();
    EXPECT_EQ(raw.find('"'), std::string::npos);
    EXPECT_EQ(raw.find('&'), std::string::npos);
    EXPECT_EQ(raw.find('\\'), std::string::npos);
    for (size_t at = raw.find(kTimes); at != std::string::npos; at = raw.find(kTimes, at))
        raw.erase(at, kTimes.size());
    for (char c : raw)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);

    std::set<std::string> questions;
    for (QBase* record : All()) {
        for (const TString* shown : {&record->subject, &record->question, &record->correct, &record->incorrect1,
                                     &record->incorrect2, &record->incorrect3, &record->explanation})
            EXPECT_EQ(Str(*shown).find_first_of("<>\\"), std::string::npos) << shown->c_str();
        // picture questions may share a question, each with its own picture
        EXPECT_TRUE(questions.insert(Str(record->question) + "|" + Str(record->dataField)).second)
            << record->question.c_str();
    }
}

// Multiplication is written with its sign, as the screens show it, never
// with a letter x; what the voice says writes it in words ("times"), as the
// voice generator takes plain ASCII only.
TEST_F(QuestionSet, MultiplicationIsWrittenWithItsSign)
{
    EXPECT_TRUE(WritesTimesAsX("What is 5 x 2?"));
    EXPECT_TRUE(WritesTimesAsX("3x4 = 12"));
    EXPECT_TRUE(WritesTimesAsX("length x width"));
    EXPECT_FALSE(WritesTimesAsX("For words that end in x, add es: box, boxes."));
    EXPECT_FALSE(WritesTimesAsX("What is 5 " + kTimes + " 2?"));

    int signs = 0;
    for (QBase* record : All()) {
        for (const TString* shown : {&record->question, &record->correct, &record->incorrect1, &record->incorrect2,
                                     &record->incorrect3, &record->explanation}) {
            EXPECT_FALSE(WritesTimesAsX(Str(*shown))) << shown->c_str();
            signs += Str(*shown).find(kTimes) != std::string::npos;
        }
    }
    EXPECT_GT(signs, 0);

    TXmlNode document;
    ASSERT_TRUE(LoadXmlFile(&document, TString(("::" + kAssets + "questions.xml").c_str())));
    TXmlNode* questions = document.FindChild(TString("questions"));
    ASSERT_NE(questions, nullptr);
    TString name;
    TXmlNode* element = nullptr;
    int said = 0;
    questions->BeginChildren();
    while (questions->NextChild(name, element)) {
        if (TXmlNode* voice = element->FindChild(TString("voText"))) {
            const std::string text = Str(voice->GetText());
            EXPECT_FALSE(WritesTimesAsX(text)) << text;
            EXPECT_EQ(text.find(kTimes), std::string::npos) << text;
            said += text.find(" times ") != std::string::npos;
        }
    }
    EXPECT_GT(said, 0);
}

TEST_F(QuestionSet, PicturesAreDrawnByTheBuild)
{
    int pictures = 0;
    for (QBase* record : All()) {
        SCOPED_TRACE(Str(record->question));
        if (record->type != 3) {
            EXPECT_TRUE(record->dataField.IsEmpty());
            continue;
        }
        ++pictures;
        ASSERT_FALSE(record->dataField.IsEmpty());
        const std::string path = std::string(QUILLORY_ASSET_DIR) + "/" + Str(record->dataField) + ".png";
        TDecodedImage image;
        ASSERT_TRUE(DecodePng(TString(("::" + path).c_str()), image)) << path;
        EXPECT_EQ(image.width, 160u);
        EXPECT_EQ(image.height, 160u);
        FreeImage(image.pixels);
    }
    EXPECT_GE(pictures, 20);
}

// A voice-over question names its voice-over row, the row's line
// ("voLine", "vo/questions/q<row>.ogg") and what it says ("voText"); the
// build speaks every line (test_show depends on the voices).
TEST_F(QuestionSet, VoiceOverQuestionsNameTheirLines)
{
    TXmlNode document;
    ASSERT_TRUE(LoadXmlFile(&document, TString(("::" + kAssets + "questions.xml").c_str())));
    std::map<std::string, std::string> spoken, files;
    TXmlNode* questions = document.FindChild(TString("questions"));
    ASSERT_NE(questions, nullptr);
    TString name;
    TXmlNode* element = nullptr;
    questions->BeginChildren();
    while (questions->NextChild(name, element)) {
        TXmlNode* vo = element->FindChild(TString("vo"));
        TXmlNode* said = element->FindChild(TString("voText"));
        TXmlNode* file = element->FindChild(TString("voLine"));
        if (vo) {
            spoken[Str(vo->GetText())] = said ? Str(said->GetText()) : "";
            files[Str(vo->GetText())] = file ? Str(file->GetText()) : "";
        }
    }

    std::set<int32_t> rows;
    for (QBase* record : All()) {
        if (!dynamic_cast<QVoiceOver*>(record)) {
            EXPECT_TRUE(record->vo.IsEmpty()) << record->question.c_str();
            continue;
        }
        SCOPED_TRACE(Str(record->question));
        const int32_t row = ParseQuestionNumber(record->vo);
        EXPECT_GE(row, 9101);
        EXPECT_EQ(std::to_string(row), Str(record->vo));
        EXPECT_TRUE(rows.insert(row).second);
        EXPECT_FALSE(spoken[Str(record->vo)].empty());
        const std::string file = "vo/questions/q" + std::to_string(row) + ".ogg";
        EXPECT_EQ(files[Str(record->vo)], file);
        EXPECT_TRUE(Exists(std::string(QUILLORY_ASSET_DIR) + "/" + file)) << file;
    }
    EXPECT_GE(rows.size(), 10u);
}
