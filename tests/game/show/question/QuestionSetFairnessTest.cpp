// The game's own question file, read through the database, is fair to the
// player: every typed question judges the natural right answers right and
// the plausible wrong ones wrong (through the answer window's own judging),
// no stem or explanation hands out the answer of another question the same
// show can deal, and always pressing True does not win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ShippedQuestionsFixture.h"
#include "game/show/answer/QWOpenAnswer.h"

using namespace KQuestion;

namespace {

class QuestionSetFairness : public ShippedQuestionsFixture {};

// The loader keeps a typed answer in lower case.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every typed question by its answer as the file writes it: what a player
// who knows it would type (with and without a/an/the, numbers in digits and
// words, singular and plural where both are right), and what a player who
// does not would type (the other forms of the word, its neighbours).
struct TypedCase {
    const char* answer;
    std::vector<const char*> right;
    std::vector<const char*> wrong;
};

const TypedCase kTyped[] = {
    // numbers
    {"20", {"20", "twenty", "Twenty"}, {"21", "twenty-one", "19", "nineteen", "2", "200"}},
    {"8", {"8", "eight", "Eight"}, {"6", "six", "7", "seven", "9", "nine", "80"}},
    {"26", {"26", "twenty-six", "twenty six"}, {"24", "twenty-four", "25", "twenty-five", "27", "62"}},
    {"7", {"7", "seven"}, {"5", "five", "6", "8", "eight", "70"}},
    {"60", {"60", "sixty"}, {"100", "one hundred", "6", "six", "50", "fifty", "sixteen"}},
    {"13", {"13", "thirteen"}, {"12", "twelve", "14", "fourteen", "30", "thirty", "31"}},
    {"4", {"4", "four"}, {"3", "three", "5", "five", "2", "40"}},
    {"75", {"75", "seventy-five", "seventy five"}, {"65", "sixty-five", "74", "seventy-four", "76", "seventy-nine", "57"}},
    {"12", {"12", "twelve"}, {"36", "thirty-six", "10", "ten", "11", "eleven", "21", "twenty"}},
    {"50", {"50", "fifty"}, {"13", "thirteen", "48", "forty-eight", "51", "fifty-one", "fifteen"}},
    {"2", {"2", "two", "Two"}, {"4", "four", "3", "three", "1", "one", "to"}},
    {"54", {"54", "fifty-four", "fifty four"}, {"63", "sixty-three", "56", "fifty-six", "55", "fifty-five", "45"}},
    // words
    {"green", {"green", "Green", "grean"}, {"orange", "purple", "blue", "yellow", "brown"}},
    {"Sun", {"Sun", "the sun", "the Sun", "sun"}, {"Moon", "the moon", "Polaris", "Mars"}},
    {"gray", {"gray", "grey", "Gray"}, {"pink", "black", "white", "silver"}},
    {"gravity", {"gravity", "gravitation", "gravaty"}, {"magnetism", "friction", "magnets", "weight"}},
    {"Paris", {"Paris", "paris", "Pairs"}, {"Lyon", "Nice", "France", "Marseille"}},
    {"center", {"center", "the center", "centre", "the centre"}, {"radius", "diameter", "edge", "circumference"}},
    {"oxygen", {"oxygen", "Oxygen", "oxigen"}, {"helium", "hydrogen", "nitrogen", "carbon dioxide", "air"}},
    {"Tokyo", {"Tokyo", "tokyo"}, {"Kyoto", "Osaka", "Japan", "Beijing"}},
    {"flew", {"flew", "Flew"}, {"fly", "flies", "flown", "bird", "river", "over"}},
    {"piano", {"piano", "a piano", "the piano", "pianoforte", "Piano"}, {"organ", "harpsichord", "drum", "harp"}},
    {"diamond", {"diamond", "a diamond", "diamonds"}, {"quartz", "talc", "gold", "ruby"}},
    {"Rome", {"Rome", "Roma"}, {"Milan", "Venice", "Italy", "Naples"}},
    {"scalene", {"scalene", "Scalene"}, {"isosceles", "equilateral", "right", "obtuse"}},
    {"photosynthesis", {"photosynthesis", "fotosynthesis"}, {"respiration", "pollination", "digestion", "germination"}},
    {"Ottawa", {"Ottawa", "Ottowa"}, {"Toronto", "Montreal", "Vancouver", "Quebec"}},
    {"Napoleon", {"Napoleon", "Bonaparte", "Emperor Napoleon", "napolean"},
     {"Wellington", "Louis XIV", "Charlemagne", "Louis XVI", "Caesar"}},
    {"sonnet", {"sonnet", "a sonnet", "sonnets"}, {"limerick", "haiku", "ballad", "sonata", "ode"}},
    {"fortissimo", {"fortissimo", "ff", "Fortissimo"}, {"pianissimo", "forte", "piano", "crescendo", "mezzo forte"}},
    {"puppy", {"puppy", "a puppy", "puppies", "pup"}, {"kitten", "dog", "cub", "calf", "doggy"}},
    {"no", {"no", "No"}, {"maybe", "yes", "on", "not"}},
    {"Z", {"Z", "z"}, {"Y", "A", "X"}},
    {"Earth", {"Earth", "the Earth", "earth", "planet Earth"}, {"Mars", "Venus", "the Moon", "world"}},
    {"white", {"white", "White"}, {"blue", "red", "black", "gold"}},
    {"blue", {"blue", "Blue"}, {"yellow", "indigo", "violet", "red", "orange"}},
    {"singer", {"singer", "a singer", "singers"}, {"dancer", "sing", "song", "drummer", "pianist"}},
    {"hail", {"hail", "hailstones", "hailstone"}, {"snow", "sleet", "rain", "ice"}},
    {"after", {"after", "After"}, {"later", "behind", "next", "since", "before"}},
    {"globe", {"globe", "a globe", "the globe"}, {"map", "a map", "atlas", "ball"}},
    {"Liberty", {"Liberty", "liberty", "Liberty Bell", "the Liberty Bell"}, {"Freedom", "Justice", "Union", "Victory"}},
    {"Lincoln", {"Lincoln", "Abraham Lincoln", "Abe Lincoln"}, {"Washington", "Jefferson", "Roosevelt", "Kennedy"}},
    {"sketch", {"sketch", "a sketch", "sketches"}, {"painting", "drawing", "print", "collage"}},
    {"conductor", {"conductor", "the conductor", "a conductor"}, {"composer", "drummer", "singer", "pianist"}},
    {"tadpole", {"tadpole", "a tadpole", "tadpoles", "polliwog"}, {"caterpillar", "froglet", "toad", "fish", "larva"}},
    {"brain", {"brain", "the brain", "Brain"}, {"skull", "heart", "lungs", "nerves", "head"}},
    {"Washington, D.C.", {"Washington, D.C.", "Washington", "Washington DC", "DC", "D.C."},
     {"New York", "Philadelphia", "Boston", "Chicago"}},
    {"France", {"France", "the French", "france"}, {"England", "Britain", "Spain", "Italy", "Germany"}},
    {"purple", {"purple", "violet", "Purple"}, {"brown", "pink", "green", "orange"}},
    {"lava", {"lava", "Lava"}, {"magma", "ash", "rock", "smoke"}},
    {"Austin", {"Austin", "austin"}, {"Houston", "Dallas", "San Antonio", "El Paso"}},
    {"pharaoh", {"pharaoh", "the pharaoh", "a pharaoh", "pharaohs", "pharoah"}, {"emperor", "king", "sultan", "tsar"}},
    {"kiln", {"kiln", "a kiln", "the kiln", "kilns"}, {"furnace", "oven", "stove", "fire"}},
    {"trombone", {"trombone", "the trombone", "a trombone"}, {"trumpet", "tuba", "horn", "saxophone"}},
    {"friction", {"friction", "Friction"}, {"gravity", "magnetism", "pressure", "inertia"}},
    {"Madrid", {"Madrid", "madrid"}, {"Barcelona", "Seville", "Valencia", "Lisbon"}},
    {"best", {"best", "the best", "Best"}, {"goodest", "better", "bestest", "good"}},
    {"glossary", {"glossary", "a glossary", "the glossary"}, {"index", "dictionary", "contents", "appendix"}},
    {"bronze", {"bronze", "Bronze Age", "the Bronze Age"}, {"copper", "brass", "tin", "gold", "silver"}},
    {"Latin", {"Latin", "latin"}, {"Italian", "Greek", "Roman", "English"}},
    {"canvas", {"canvas", "a canvas", "the canvas"}, {"paper", "wood", "leather", "glass"}},
    {"personification", {"personification", "Personification"},
     {"simile", "metaphor", "personify", "onomatopoeia", "hyperbole"}},
    {"octave", {"octave", "an octave", "the octave"}, {"scale", "octet", "chord", "eighth"}},
};

// Every typed question of the file has its row, every row its question,
// and the window that judges the typed text takes every right form and
// refuses every wrong one.
TEST_F(QuestionSetFairness, TypedAnswersJudgeTheNaturalFormsRightAndTheWrongOnesWrong)
{
    std::map<std::string, const TypedCase*> rows;
    for (const TypedCase& row : kTyped)
        EXPECT_TRUE(rows.emplace(Lower(row.answer), &row).second) << "two rows for " << row.answer;
    std::set<std::string> used;
    for (QBase* record : All()) {
        if (!dynamic_cast<QOpenAnswer*>(record))
            continue;
        SCOPED_TRACE(record->question.c_str());
        const auto row = rows.find(Lower(record->correct.c_str()));
        if (row == rows.end()) {
            ADD_FAILURE() << "no row for the typed answer " << record->correct.c_str();
            continue;
        }
        used.insert(row->first);
        EXPECT_FALSE(row->second->wrong.empty());
        for (const char* typed : row->second->right)
            EXPECT_TRUE(QWOpenAnswer::Matches(*record, TString(typed))) << "refused: " << typed;
        for (const char* typed : row->second->wrong)
            EXPECT_FALSE(QWOpenAnswer::Matches(*record, TString(typed))) << "accepted: " << typed;
    }
    for (const auto& [answer, row] : rows)
        EXPECT_EQ(used.count(answer), 1u) << "a row for no typed question: " << answer;
}

// Lower-cased words of letters, digits and apostrophes; the quotes around
// a quoted word are not part of it ('cat' reads as cat, children's keeps
// its apostrophe).
std::vector<std::string> RawWords(const TString& text)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text.c_str();; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (ch && (std::isalnum(ch) || ch == '\'')) {
            word += char(std::tolower(ch));
            continue;
        }
        const size_t first = word.find_first_not_of('\'');
        if (first != std::string::npos)
            words.push_back(word.substr(first, word.find_last_not_of('\'') + 1 - first));
        word.clear();
        if (!ch)
            break;
    }
    return words;
}

// A plural's s dropped ("strings" reads as "string").
std::string Stem(std::string word)
{
    if (word.size() >= 4 && word.back() == 's')
        word.pop_back();
    return word;
}

std::vector<std::string> Words(const TString& text)
{
    std::vector<std::string> words = RawWords(text);
    for (std::string& word : words)
        word = Stem(word);
    return words;
}

// The words of a text that say what it is about: every number, and the
// words of three or more letters but the common ones.
std::set<std::string> ContentWords(const TString& text, const std::vector<std::string>& leaveOut)
{
    static const std::set<std::string> kCommon = {
        "about", "all", "also", "and", "any", "are", "but", "call", "called", "can", "does", "for", "from", "get",
        "had", "has", "have", "her", "his", "how", "into", "its", "just", "many", "may", "more", "most", "much",
        "not", "one", "only", "our", "out", "than", "that", "the", "their", "them", "then", "there", "these",
        "they", "this", "those", "too", "type", "use", "very", "was", "way", "were", "what", "when", "where",
        "which", "who", "why", "with", "word", "you", "your"};
    std::set<std::string> words;
    for (const std::string& word : RawWords(text)) {
        const bool number = word.find_first_not_of("0123456789") == std::string::npos;
        if ((number || word.size() >= 3) && !kCommon.count(word))
            words.insert(Stem(word));
    }
    for (const std::string& word : leaveOut)
        words.erase(word);
    return words;
}

bool Contains(const std::vector<std::string>& text, const std::vector<std::string>& part)
{
    if (part.empty() || part.size() > text.size())
        return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at)
        if (std::equal(part.begin(), part.end(), text.begin() + at))
            return true;
    return false;
}

// Pairs where another question names a question's answer and the test
// lets it stand: the answer, the start of the other question's stem, and
// why neither its stem nor its explanation gives the answer away.
struct FairPair {
    const char* answer;
    const char* otherStart;
    const char* reason;
};

const char* const kCompass = "each compass picture is read on its own: where one arrow points says nothing of another";

const FairPair kFair[] = {
    {"Canada", "Which mountain range runs through the western",
     "names Canada beside the United States, not as the country to its north"},
    {"France", "In 1803, the United States bought a huge piece of land",
     "buying land from France says nothing of who gave the statue in New York"},
    {"green", "In a rainbow, which color comes right after green?",
     "the order of the rainbow says nothing of what blue and yellow paint make"},
    {"blue", "What color do you get when you mix blue and yellow?",
     "what blue and yellow paint make says nothing of the order of the rainbow"},
    {"Yellow", "What color do you get when you mix blue and yellow?",
     "names yellow as one paint of a mix, as other stems name white and black; not as one of the three "
     "colors the others come from"},
    {"Yellow", "What color do you get when you mix red and yellow?",
     "names yellow as one paint of a mix, as other stems name white and black; not as one of the three "
     "colors the others come from"},
    {"Orange", "What do we call a color made by mixing a primary color",
     "red mixed with orange names orange as a paint to mix, not as what red and yellow make"},
    {"white", "What color do you get when you mix red and white?",
     "mixing red and white paint says nothing of the colors of the flag"},
    {"South", "Which direction does the arrow point?", kCompass},
    {"West", "Which direction does the arrow point?", kCompass},
    {"West", "A ship sails the way the arrow points.", kCompass},
    {"West", "From Kansas, in the middle of the US", kCompass},
};

// Before a question a player of a show may have read the stems of the
// other questions it deals (two of each grade 1 to 5 on the board, and the
// final), and the explanations of the board questions answered before it
// (the final's comes last). A question's answer that stands in one of
// them, on the same subject (two or more words shared with the question's
// stem), hands it to an attentive player. Statements (true or false) have
// no answer to hand out, and a bare number elsewhere counts something else.
TEST_F(QuestionSetFairness, NoQuestionOfTheShowHandsOutTheAnswerOfAnother)
{
    std::set<const FairPair*> used;
    const std::vector<QBase*> all = All();
    for (QBase* asked : all) {
        if (dynamic_cast<QTrueFalse*>(asked) || asked->grade < 1)
            continue;
        std::vector<std::string> answer = Words(asked->correct);
        while (!answer.empty() && (answer[0] == "a" || answer[0] == "an" || answer[0] == "the"))
            answer.erase(answer.begin());
        const bool number =
            !answer.empty() && std::all_of(answer.begin(), answer.end(), [](const std::string& word) {
                return word.find_first_not_of("0123456789") == std::string::npos;
            });
        if (answer.empty() || number)
            continue;
        const std::set<std::string> topic = ContentWords(asked->question, answer);
        for (QBase* other : all) {
            const bool sameShow = other->grade >= 1 && !(asked->grade == 6 && other->grade == 6);
            if (other == asked || !sameShow)
                continue;
            // what names the answer, and what the text is about
            struct Read {
                const char* what;
                TString names, about;
            };
            std::vector<Read> reads = {{"the stem", other->question, other->question}};
            if (other->grade < QuestionDB::kFinalGrade)
                reads.push_back({"the explanation", other->explanation, other->question + ' ' + other->explanation});
            for (const Read& read : reads) {
                if (!Contains(Words(read.names), answer))
                    continue;
                int shared = 0;
                for (const std::string& word : ContentWords(read.about, answer))
                    shared += int(topic.count(word));
                if (shared < 2)
                    continue;
                const std::string stem = other->question.c_str();
                const FairPair* fair = nullptr;
                for (const FairPair& pair : kFair)
                    if (Lower(asked->correct.c_str()) == Lower(pair.answer) && stem.rfind(pair.otherStart, 0) == 0)
                        fair = &pair;
                if (fair)
                    used.insert(fair);
                else
                    ADD_FAILURE() << read.what << " of '" << stem << "' hands out '" << asked->correct.c_str()
                                  << "', the answer of '" << asked->question.c_str() << "': '"
                                  << read.names.c_str() << "'";
            }
        }
    }
    EXPECT_EQ(used.size(), std::size(kFair)) << "a fair pair the file no longer holds";
}

// Always pressing True must not win: in every grade at least 40 % of the
// true/false answers, pictures included, are False.
TEST_F(QuestionSetFairness, TrueAndFalseAreBalancedInEveryGrade)
{
    for (int32_t grade = 1; grade <= QuestionDB::kFinalGrade; ++grade) {
        SCOPED_TRACE(grade);
        int statements = 0, falseOnes = 0;
        for (QBase* record : sDb->GetBucket(grade)) {
            if (auto* truth = dynamic_cast<QTrueFalse*>(record)) {
                ++statements;
                falseOnes += !truth->answerIsTrue;
            }
        }
        EXPECT_GE(statements, 10);
        EXPECT_GE(falseOnes * 100, statements * 40) << falseOnes << " of " << statements << " False";
    }
}

} // namespace
