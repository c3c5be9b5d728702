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
#include <sstream>
#include <string>
#include <vector>

#include "ShippedQuestionsFixture.h"
#include "game/show/NumberWords.h"
#include "game/show/answer/QWOpenAnswer.h"
#include "game/show/question/Question.h"

using namespace KQuestion;

namespace {

// Runs four checks over the question set the fixture loads, reading records through All() and, per
// grade, through sDb->GetBucket. The typed check pairs each open-answer record with a row of
// kTyped by its lower-cased answer and runs every listed form through QWOpenAnswer::Matches. The
// fuller-name check pulls capitalised runs around the answer out of each explanation and expects
// Matches to take them. The leak check uses RawWords, Stem, ContentWords and Contains to find
// stems or explanations of the same show that contain another question's answer on the same
// subject, and excuses only those listed in kFair. The last check counts the False statements in
// each grade.
class QuestionSetFairness : public ShippedQuestionsFixture {};

// The loader keeps a typed answer in lower case.
std::string Lower(std::string text)
{
    // The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char
    // would pass as negative values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every typed question by its answer as the file writes it: what a player
// who knows it would type (with and without a/an/the, numbers in digits and
// words and with a slip, singular and plural where both are right, the
// fuller name), and what a player who does not would type: the answer's
// neighbours, the same word with a syllable more or less, its other forms,
// the answers of its kind (the other colours, capitals, forces, ...), with
// an article where the right forms take one. None of them may lie within
// the matcher's allowance of a right form.
struct TypedCase {
    // Matched against a record's answer only after both are lower-cased, so "Sun" and "sun" name
    // the same row, and no two rows may differ only in case.
    const char* answer;
    // Each form here must be accepted by QWOpenAnswer::Matches for the record whose answer this
    // row holds.
    std::vector<const char*> right;
    // Each form here must be refused; the test also requires this list to be non-empty.
    std::vector<const char*> wrong;
};

// Every row must match at least one typed record and every typed record exactly one row; several
// records with the same answer share one row.
const TypedCase kTyped[] = {
    {"20", {"20", "twenty", "Twenty", "twentyy", "tweny"},
     {"21", "twenty-one", "19", "nineteen", "2", "200", "twelve", "twentyon", "tventy-one"}},
    {"8", {"8", "eight", "Eight", "eigth"},
     {"6", "six", "7", "seven", "9", "nine", "80", "eighty", "eightt", "eihgty", "eighteen"}},
    {"26", {"26", "twenty-six", "twenty six", "twentysix", "twenty-sxi"},
     {"24", "twenty-four", "25", "twenty-five", "27", "62", "twenty-fiv", "twenty-sx", "sixteen"}},
    {"7", {"7", "seven", "sevn"},
     {"5", "five", "6", "8", "eight", "70", "seventy", "seventeen", "sevent"}},
    {"60", {"60", "sixty", "sxity"},
     {"100", "one hundred", "6", "six", "50", "fifty", "sixteen", "sixt", "sixy", "sixtee", "16"}},
    {"13", {"13", "thirteen", "thirten"},
     {"12", "twelve", "14", "fourteen", "30", "thirty", "31", "thirty-one", "thiry", "three"}},
    {"spring", {"spring", "Spring", "the spring", "springtime", "spirng", "sprng"},
     {"summer", "winter", "fall", "autumn", "the summer", "the fall", "summertime", "wintertime"}},
    {"75", {"75", "seventy-five", "seventy five", "seventyfive", "sevnty-five", "seventy-fiv"},
     {"65", "sixty-five", "74", "seventy-four", "76", "seventy-nine", "57", "sevent-five", "seventy-nin", "seventy",
      "fifty-seven"}},
    {"12", {"12", "twelve", "twelv"},
     {"36", "thirty-six", "10", "ten", "11", "eleven", "21", "twenty", "twenty-one", "twenty-two", "elven"}},
    {"50", {"50", "fifty", "fity"},
     {"13", "thirteen", "48", "forty-eight", "51", "fifty-one", "fifteen", "15", "five", "fiftyon"}},
    {"2", {"2", "two", "Two", "tow"},
     {"4", "four", "3", "three", "1", "one", "to", "ten", "twelve", "tw", "twenty"}},
    {"54", {"54", "fifty-four", "fifty four", "fiftyfour", "fifty-fuor"},
     {"63", "sixty-three", "56", "fifty-six", "55", "fifty-five", "45", "fourty-four", "forty-four", "fifty-fiv",
      "sixty-four", "forty-five"}},
    {"green", {"green", "Green", "grean", "greens"},
     {"orange", "purple", "blue", "yellow", "brown", "grey", "teal", "lime", "cyan", "blue-green", "red", "turquoise",
      "aqua", "olive", "yellow-green"}},
    {"Sun", {"Sun", "the sun", "the Sun", "sun"},
     {"Moon", "the moon", "Polaris", "Mars", "Sirius", "North Star", "the North Star", "Venus", "Proxima Centauri",
      "Alpha Centauri", "a star", "Earth", "the Earth", "Jupiter", "Mercury", "Vega", "Betelgeuse", "the stars"}},
    {"gray", {"gray", "grey", "Gray"},
     {"pink", "black", "white", "silver", "brown", "navy", "beige", "cream", "blue", "tan", "gold", "purple"}},
    {"gravity", {"gravity", "gravitation", "gravaty", "gravitational"},
     {"magnetism", "friction", "magnets", "weight", "mass", "pressure", "inertia", "magnet", "momentum", "energy",
      "gravy", "buoyancy", "air resistance", "drag", "thrust", "lift", "tension"}},
    {"Paris", {"Paris", "paris", "Pairs"},
     {"Lyon", "Nice", "France", "Marseille", "Lille", "Bordeaux", "Toulouse", "Rome", "London", "Madrid", "Berlin",
      "Prague", "Brussels", "Bern", "Lisbon", "Parma", "Pisa"}},
    {"oxygen", {"oxygen", "Oxygen", "oxigen"},
     {"helium", "hydrogen", "nitrogen", "carbon dioxide", "air", "ozone", "argon", "neon", "oxide", "carbon",
      "carbon monoxide", "chlorine", "methane", "water vapor", "steam", "CO2", "xenon"}},
    {"Tokyo", {"Tokyo", "tokyo", "Tokio"},
     {"Kyoto", "Osaka", "Japan", "Beijing", "Seoul", "Hiroshima", "Nagoya", "Kobe", "Yokohama", "Taipei", "Bangkok",
      "Shanghai", "Edo", "Sapporo", "Nara", "Togo"}},
    {"flew", {"flew", "Flew"},
     {"fly", "flies", "flown", "flying", "flyed", "flied", "bird", "river", "over", "flight", "the", "The", "flys"}},
    {"diamond", {"diamond", "a diamond", "diamonds"},
     {"quartz", "talc", "gold", "ruby", "corundum", "topaz", "sapphire", "graphite", "emerald", "a ruby", "granite",
      "opal", "pearl", "steel", "iron", "carbon", "crystal", "a sapphire", "adamant"}},
    {"Rome", {"Rome", "Roma"},
     {"Milan", "Venice", "Italy", "Naples", "Turin", "Florence", "Genoa", "Pisa", "Bari", "Romania", "Roman", "Romans",
      "Vatican", "Vatican City", "Athens"}},
    {"scalene", {"scalene", "Scalene", "scalene triangle", "a scalene triangle"},
     {"isosceles", "equilateral", "right", "obtuse", "acute", "isosceles triangle", "equilateral triangle",
      "right triangle", "obtuse triangle", "acute triangle", "an acute triangle", "scale", "irregular",
      "an isosceles triangle", "an equilateral triangle", "a right triangle", "irregular triangle", "uneven", "oblique",
      "scalar", "regular"}},
    {"Ottawa", {"Ottawa", "Ottowa"},
     {"Toronto", "Montreal", "Vancouver", "Quebec", "Ontario", "Calgary", "Edmonton", "Winnipeg", "Halifax", "Victoria",
      "Regina", "Quebec City", "Kingston", "Hamilton"}},
    {"Napoleon", {"Napoleon", "Bonaparte", "Emperor Napoleon", "napolean", "Napoleon Bonaparte", "Napoleon I",
                  "Napoleon Bonapart"},
     {"Wellington", "Louis XIV", "Charlemagne", "Louis XVI", "Louis XVIII", "Caesar", "Napoleon III", "Napoleon II",
      "Louis Napoleon", "Louis Bonaparte", "Joseph Bonaparte", "Josephine", "Nelson", "Blucher", "Robespierre",
      "Lafayette", "Louis Philippe", "Lucien Bonaparte", "Nero", "Alexander"}},
    {"sonnet", {"sonnet", "a sonnet", "sonnets"},
     {"limerick", "haiku", "ballad", "sonata", "a sonata", "ode", "an ode", "sestet", "octet", "couplet", "quatrain",
      "elegy", "verse", "stanza", "villanelle", "sestina", "a sestina", "epic", "lyric", "free verse", "song", "a song",
      "sonatina", "cinquain", "tercet"}},
    {"no", {"no", "No"},
     {"maybe", "yes", "on", "not", "nay", "never", "none", "nah", "now", "know"}},
    {"Z", {"Z", "z"},
     {"Y", "A", "X", "W", "B", "Q"}},
    {"white", {"white", "White"},
     {"blue", "red", "black", "gold", "silver", "green", "yellow", "pink", "cream", "gray", "orange", "ivory"}},
    {"blue", {"blue", "Blue"},
     {"yellow", "indigo", "violet", "red", "orange", "purple", "green", "cyan", "teal", "turquoise", "aqua", "navy",
      "light blue", "blue-green"}},
    {"singer", {"singer", "a singer", "singers"},
     {"dancer", "sing", "song", "drummer", "pianist", "musician", "songwriter", "choir", "singing", "a dancer",
      "rapper", "speaker", "player", "soloist", "guitarist", "whistler", "chorus"}},
    {"after", {"after", "After"},
     {"later", "behind", "next", "since", "before", "then", "past", "ago", "ahead", "first", "last", "during", "until",
      "soon", "early", "front"}},
    {"globe", {"globe", "a globe", "the globe"},
     {"map", "a map", "atlas", "an atlas", "ball", "sphere", "model", "the map", "world", "the world", "planet",
      "a planet", "orb", "compass", "a compass"}},
    {"Liberty", {"Liberty", "liberty", "Liberty Bell", "the Liberty Bell"},
     {"Freedom", "Justice", "Union", "Victory", "Independence", "Freedom Bell", "the Freedom Bell", "Victory Bell",
      "the Victory Bell", "Justice Bell", "Union Bell", "Peace Bell", "Liberation", "Library", "Lady Liberty",
      "Big Ben", "Philadelphia", "Philadelphia Bell", "Cracked Bell", "Independence Bell"}},
    {"Lincoln", {"Lincoln", "Abraham Lincoln", "Abe Lincoln", "Lincon"},
     {"Washington", "Jefferson", "Roosevelt", "Kennedy", "Franklin", "Grant", "Jackson", "Hamilton", "Adams", "Johnson",
      "Madison", "Monroe", "Wilson", "Truman", "Clinton", "Benjamin Franklin", "George Washington", "Thomas Jefferson",
      "Andrew Jackson"}},
    {"sketch", {"sketch", "a sketch", "sketches"},
     {"painting", "drawing", "print", "collage", "doodle", "draft", "outline", "etching", "scribble", "a doodle",
      "a drawing", "a draft", "picture", "a picture", "cartoon", "a cartoon", "diagram", "portrait", "study",
      "scratch"}},
    {"tadpole", {"tadpole", "a tadpole", "tadpoles", "polliwog", "pollywog"},
     {"caterpillar", "froglet", "toad", "fish", "larva", "minnow", "newt", "egg", "frogspawn", "a frog", "eft", "guppy",
      "salamander", "a toad", "a fish", "a newt", "a larva"}},
    {"brain", {"brain", "the brain", "Brain", "brains"},
     {"skull", "heart", "lungs", "nerves", "head", "spine", "mind", "the heart", "the skull", "the mind", "the spine",
      "the nerves", "eyes", "the eyes", "tongue", "the lungs", "the stomach", "nervous system", "the bones"}},
    {"Washington, D.C.", {"Washington, D.C.", "Washington", "Washington DC", "Washington D.C.", "DC", "D.C.",
                          "washington dc", "Washington, DC"},
     {"New York", "Philadelphia", "Boston", "Chicago", "Baltimore", "Richmond", "Annapolis", "Atlanta",
      "Washington State", "Los Angeles", "Wellington", "Wilmington", "Arlington", "Lexington", "Warsaw", "Seattle",
      "Georgetown", "Alexandria", "Virginia", "Maryland"}},
    {"France", {"France", "the French", "france", "French"},
     {"England", "Britain", "Spain", "Italy", "Germany", "Greece", "the English", "the British", "the Dutch",
      "the Greeks", "the Spanish", "Holland", "Canada", "Ireland", "Poland", "Russia", "Belgium", "Portugal", "Mexico",
      "the Germans", "the Italians", "the Americans", "the Irish", "the Belgians"}},
    {"purple", {"purple", "violet", "Purple"},
     {"brown", "pink", "green", "orange", "magenta", "maroon", "indigo", "lavender", "lilac", "black", "plum", "mauve",
      "burgundy", "fuchsia", "red", "blue", "navy", "crimson", "gray"}},
    {"lava", {"lava", "Lava"},
     {"magma", "ash", "rock", "smoke", "steam", "mud", "sand", "basalt", "pumice", "obsidian", "cinders", "fire",
      "dust", "soot", "gas", "coal"}},
    {"Austin", {"Austin", "austin"},
     {"Houston", "Dallas", "San Antonio", "El Paso", "Fort Worth", "Boston", "Augusta", "Albany", "Atlanta", "Lubbock",
      "Phoenix", "Denver", "Santa Fe", "Oklahoma City", "Little Rock", "Baton Rouge", "Corpus Christi", "Arlington",
      "Amarillo", "Waco", "Laredo", "Galveston"}},
    {"pharaoh", {"pharaoh", "the pharaoh", "a pharaoh", "pharaohs", "pharoah"},
     {"emperor", "king", "sultan", "tsar", "Ramses", "Caesar", "sphinx", "queen", "prince", "the king", "an emperor",
      "Tutankhamun", "King Tut", "Cleopatra", "ruler", "the ruler", "monarch", "the queen", "the emperor", "the sultan",
      "the tsar", "shah", "the shah", "the sphinx", "mummy", "the mummy", "vizier", "priest"}},
    {"kiln", {"kiln", "a kiln", "the kiln", "kilns"},
     {"furnace", "oven", "stove", "fire", "forge", "a furnace", "an oven", "the oven", "the stove", "kettle", "hearth",
      "grill", "wheel", "a wheel", "the wheel", "potter's wheel", "microwave", "boiler", "heater", "the furnace",
      "a stove"}},
    {"constellation", {"constellation", "a constellation", "A constellation", "constellations", "Constellation",
                       "constelation"},
     {"galaxy", "a galaxy", "star cluster", "a star cluster", "cluster", "asterism", "an asterism", "nebula", "comet",
      "a comet", "solar system", "a solar system", "zodiac", "star sign", "stars", "a star", "Orion", "Big Dipper",
      "the Big Dipper", "Milky Way", "the Milky Way", "meteor shower", "universe", "planets", "a planet", "satellite",
      "supernova"}},
    {"Madrid", {"Madrid", "madrid"},
     {"Barcelona", "Seville", "Valencia", "Lisbon", "Malaga", "Bilbao", "Granada", "Toledo", "Spain", "Porto", "Cadiz",
      "Cordoba", "Zaragoza", "Majorca", "Ibiza", "Mexico City", "Buenos Aires", "Paris", "Rome"}},
    {"best", {"best", "Best"},
     {"goodest", "better", "bestest", "good", "most", "the most", "least", "the least", "worst", "the worst",
      "the better", "gooder", "well", "greatest", "finest", "nicest", "great", "perfect", "excellent", "bettest"}},
    {"on", {"on", "On", "ON"},
     {"the", "The", "cat", "slept", "mat", "the mat", "in", "at", "upon", "onto", "of", "by"}},
    {"glossary", {"glossary", "a glossary", "the glossary"},
     {"index", "dictionary", "contents", "appendix", "thesaurus", "table of contents", "an index", "the index",
      "bibliography", "the appendix", "lexicon", "vocabulary", "word list", "legend", "footnotes", "notes", "preface",
      "foreword", "summary", "the dictionary", "a dictionary", "chapter"}},
    {"canvas", {"canvas", "a canvas", "the canvas", "canvases"},
     {"paper", "wood", "leather", "glass", "cotton", "linen", "silk", "cardboard", "burlap", "wool", "denim", "hessian",
      "jute", "muslin", "felt", "velvet", "nylon", "sailcloth", "cloth", "a cloth", "easel", "an easel", "the easel",
      "the frame", "a frame", "parchment", "fabric", "plaster", "fresco"}},
    {"personification", {"personification", "Personification"},
     {"simile", "metaphor", "personify", "onomatopoeia", "hyperbole", "alliteration", "impersonation", "personality",
      "personified", "imagery", "idiom", "apostrophe", "irony", "symbolism", "allusion", "pun", "oxymoron", "analogy",
      "exaggeration", "person", "personifying", "personifies"}},
    {"octave", {"octave", "an octave", "the octave", "octaves"},
     {"scale", "octet", "chord", "eighth", "interval", "semitone", "tone", "step", "fifth", "the scale", "a scale",
      "an octet", "a chord", "an eighth", "the eighth", "a third", "a fourth", "a sixth", "unison", "a unison",
      "a tone", "an interval", "a note", "a key", "a register", "a pitch", "the range", "a ninth"}},
};

// Every typed question of the file has its row, every row its question,
// and the window that judges the typed text takes every right form and
// refuses every wrong one.
TEST_F(QuestionSetFairness, TypedAnswersJudgeTheNaturalFormsRightAndTheWrongOnesWrong)
{
    // Keyed by the lower-cased answer; emplace reports false for a second row with the same key,
    // for example "Rome" and "rome", and that is recorded as a failure.
    std::map<std::string, const TypedCase*> rows;
    for (const TypedCase& row : kTyped)
        EXPECT_TRUE(rows.emplace(Lower(row.answer), &row).second) << "two rows for " << row.answer;
    // Collects the keys some record actually used, so the loop at the end can flag rows that no
    // typed question reaches.
    std::set<std::string> used;
    for (QBase* record : All()) {
        // Only open-answer records are typed by the player; true/false and any other kinds are
        // skipped here.
        if (!dynamic_cast<QOpenAnswer*>(record))
            continue;
        // Attaches the stem to every failure inside this iteration, so a refused form names its
        // question.
        SCOPED_TRACE(record->question.c_str());
        const auto row = rows.find(Lower(record->correct.c_str()));
        if (row == rows.end()) {
            // The continue keeps the loop from dereferencing rows.end() when a typed answer has no
            // row.
            ADD_FAILURE() << "no row for the typed answer " << record->correct.c_str();
            continue;
        }
        // A set, so a row shared by several records counts once.
        used.insert(row->first);
        EXPECT_FALSE(row->second->wrong.empty());
        for (const char* typed : row->second->right)
            EXPECT_TRUE(QWOpenAnswer::Matches(*record, TString(typed))) << "refused: " << typed;
        for (const char* typed : row->second->wrong)
            EXPECT_FALSE(QWOpenAnswer::Matches(*record, TString(typed))) << "accepted: " << typed;
    }
    // used.count is 0 or 1 because used is a set; 0 means the row's answer no longer belongs to
    // any typed question.
    for (const auto& [answer, row] : rows)
        EXPECT_EQ(used.count(answer), 1u) << "a row for no typed question: " << answer;
}

// The answer as the explanation names it: each place the answer's first word
// stands, with the capitalised words around it up to a punctuation mark
// ("Napoleon Bonaparte lost ...", "The Liberty Bell is ...").
std::vector<std::string> NamedInExplanation(const TString& answer, const TString& explanation)
{
    // cutBefore marks a token that began with an opening quote or bracket, and cutAfter one that
    // ended in punctuation; a name never spans either mark.
    struct Token {
        std::string word;
        bool cutBefore = false, cutAfter = false;
    };
    // Strips at most one leading ' or ( but any run of trailing marks: "(Napoleon" gives Napoleon
    // with cutBefore, and "D.C.," gives "D.C" with cutAfter.
    auto token = [](std::string text) {
        Token t;
        t.cutBefore = !text.empty() && std::string("'(").find(text.front()) != std::string::npos;
        if (t.cutBefore)
            text.erase(0, 1);
        while (!text.empty() && std::string(".,;:!?')").find(text.back()) != std::string::npos) {
            text.pop_back();
            t.cutAfter = true;
        }
        t.word = text;
        return t;
    };
    std::vector<Token> tokens;
    // Splits the explanation on whitespace only, so hyphenated words stay one token.
    std::istringstream in(explanation.c_str());
    for (std::string text; in >> text;)
        tokens.push_back(token(text));
    // Only the answer's first word is searched for, lower-cased and stripped like the tokens:
    // "Washington, D.C." looks for washington.
    std::istringstream answerIn(answer.c_str());
    std::string first;
    answerIn >> first;
    first = Lower(token(first).word);
    // A token counts as capitalised when its first byte is an upper-case letter; a token emptied
    // by stripping never is.
    auto capital = [](const Token& t) {
        return !t.word.empty() && std::isupper(static_cast<unsigned char>(t.word[0]));
    };
    std::vector<std::string> names;
    // Each occurrence of the first word, in any case, yields one name, so an explanation that
    // repeats the answer returns it more than once.
    for (size_t at = 0; at < tokens.size(); ++at) {
        // An answer with no words leaves first empty, and the function then returns no names.
        if (first.empty() || Lower(tokens[at].word) != first)
            continue;
        size_t from = at, to = at;
        // Grows leftwards while the previous token is capitalised and no punctuation ends it; an
        // opening quote on the current token also stops it. "The Liberty Bell is" with answer
        // Liberty reaches The, because a sentence-initial word is capitalised too.
        while (from > 0 && !tokens[from].cutBefore && !tokens[from - 1].cutAfter && capital(tokens[from - 1]))
            --from;
        // Grows rightwards on the same rules, so "The Liberty Bell is" ends at Bell and gives "The
        // Liberty Bell", while "Napoleon Bonaparte, emperor" stops at the comma and gives
        // "Napoleon Bonaparte".
        while (to + 1 < tokens.size() && !tokens[to].cutAfter && !tokens[to + 1].cutBefore && capital(tokens[to + 1]))
            ++to;
        // Tokens are joined with single spaces and without their stripped punctuation.
        std::string name = tokens[from].word;
        for (size_t k = from + 1; k <= to; ++k)
            name += " " + tokens[k].word;
        names.push_back(name);
    }
    return names;
}

// A player who answers with the name as the explanation gives it is right:
// "Napoleon Bonaparte" for Napoleon, "Abraham Lincoln" for Lincoln.
TEST_F(QuestionSetFairness, TypedAnswersTakeTheFullerNameTheExplanationGives)
{
    // Counts names of more than one word, so the test cannot pass just by finding the bare answer
    // again in each explanation.
    int named = 0;
    for (QBase* record : All()) {
        int64_t number = 0;
        // Skips non-typed records and answers that ReadWholeNumber accepts; an explanation naming
        // a number has no capitalised neighbours to add.
        if (!dynamic_cast<QOpenAnswer*>(record) || ReadWholeNumber(record->correct, number))
            continue;
        SCOPED_TRACE(record->question.c_str());
        // The answer goes through UnescapeMarkup before its first word is taken; the explanation
        // is scanned as stored.
        for (const std::string& name : NamedInExplanation(UnescapeMarkup(record->correct), record->explanation)) {
            EXPECT_TRUE(QWOpenAnswer::Matches(*record, TString(name.c_str()))) << "refused: " << name;
            // Adds one for each name containing a space, such as "Abraham Lincoln", and at least
            // three are required below.
            named += name.find(' ') != std::string::npos;
        }
    }
    EXPECT_GE(named, 3);
}

// Lower-cased words of letters, digits and apostrophes; the quotes around
// a quoted word are not part of it ('cat' reads as cat, children's keeps
// its apostrophe).
std::vector<std::string> RawWords(const TString& text)
{
    // The loop also handles the terminating NUL, which flushes the last word before the break.
    std::vector<std::string> words;
    std::string word;
    for (const char* c = text.c_str();; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        // Anything other than a letter, digit or apostrophe ends a word, so "blue-green" reads as
        // blue and green and "D.C." as d and c.
        if (ch && (std::isalnum(ch) || ch == '\'')) {
            word += char(std::tolower(ch));
            continue;
        }
        // Trims apostrophes from both ends of the word; a word made only of apostrophes has no
        // first position and is dropped.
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
    // Four letters is the minimum, so short words such as gas or yes keep their s. Longer words
    // lose any final s, "glass" becoming "glas", but both sides of every comparison go through
    // Stem alike, so matches stay consistent.
    if (word.size() >= 4 && word.back() == 's')
        word.pop_back();
    return word;
}

// Keeps the words in order and with repeats, as Contains needs for matching a run of words.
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
    // Checked against each word before its s is dropped, so a listed word matches only in the form
    // written here.
    static const std::set<std::string> kCommon = {
        "about", "all", "also", "and", "any", "are", "but", "call", "called", "can", "does", "for", "from", "get",
        "had", "has", "have", "her", "his", "how", "into", "its", "just", "many", "may", "more", "most", "much",
        "not", "one", "only", "our", "out", "than", "that", "the", "their", "them", "then", "there", "these",
        "they", "this", "those", "too", "type", "use", "very", "was", "way", "were", "what", "when", "where",
        "which", "who", "why", "with", "word", "you", "your"};
    std::set<std::string> words;
    for (const std::string& word : RawWords(text)) {
        // A word of digits alone counts at any length, so "5" stays although it is shorter than
        // three letters.
        const bool number = word.find_first_not_of("0123456789") == std::string::npos;
        if ((number || word.size() >= 3) && !kCommon.count(word))
            words.insert(Stem(word));
    }
    // leaveOut holds words already stemmed by Words, which is why erasing here, after Stem, finds
    // them.
    for (const std::string& word : leaveOut)
        words.erase(word);
    return words;
}

// True when part occurs as a contiguous run inside text: answer ["liberty","bell"] is found in
// "the liberty bell rang" but not in "the bell of liberty". An empty part never matches.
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
    // Compared to the asked question's answer after both are lower-cased.
    const char* answer;
    // Must be a prefix of the other question's stem, with the same case.
    const char* otherStart;
    const char* reason;
};

// Shared by the four compass rows, whose stems share a subject without their arrows agreeing.
const char* const kCompass = "each compass picture is read on its own: where one arrow points says nothing of another";

// Every entry must excuse at least one hit, or the last check of the leak test fails; two entries
// may share an answer when their stems differ.
const FairPair kFair[] = {
    {"Canada", "Which mountain range runs through the western",
     "names Canada beside the United States, not as the country to its north"},
    {"France", "In 1803, the United States bought a huge piece of land",
     "buying land from France says nothing of who gave the statue in New York"},
    {"Woodwind", "Which family of instruments does the clarinet belong to?",
     "that the clarinet, played with a reed, is a woodwind says nothing of the flute, which has no reed"},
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
    // Holds the entries that excused a hit, so unused ones can be reported at the end.
    std::set<const FairPair*> used;
    const std::vector<QBase*> all = All();
    for (QBase* asked : all) {
        // True/false statements and records with a grade below 1 are not checked as the asked
        // question.
        if (dynamic_cast<QTrueFalse*>(asked) || asked->grade < 1)
            continue;
        // Leading articles are stripped one after another, so "the Liberty Bell" leaves liberty
        // and bell and "a diamond" leaves diamond.
        std::vector<std::string> answer = Words(asked->correct);
        while (!answer.empty() && (answer[0] == "a" || answer[0] == "an" || answer[0] == "the"))
            answer.erase(answer.begin());
        // An answer made only of digit words, such as "20", is skipped, since a bare number in
        // another text may count something else.
        const bool number =
            !answer.empty() && std::all_of(answer.begin(), answer.end(), [](const std::string& word) {
                return word.find_first_not_of("0123456789") == std::string::npos;
            });
        if (answer.empty() || number)
            continue;
        // The answer's own words are left out of the subject, so the answer appearing in the other
        // text never counts as a shared subject word.
        const std::set<std::string> topic = ContentWords(asked->question, answer);
        for (QBase* other : all) {
            // Only records of grade 1 or above are dealt by a show, and two grade-6 questions are
            // never compared with each other.
            const bool sameShow = other->grade >= 1 && !(asked->grade == 6 && other->grade == 6);
            if (other == asked || !sameShow)
                continue;
            // what names the answer, and what the text is about
            struct Read {
                const char* what;
                TString names, about;
            };
            // A stem is judged only against its own words for the subject.
            std::vector<Read> reads = {{"the stem", other->question, other->question}};
            // Explanations of questions below kFinalGrade are read, and their subject is taken
            // from stem and explanation together; the final's explanation is shown last and is not
            // read.
            if (other->grade < QuestionDB::kFinalGrade)
                reads.push_back({"the explanation", other->explanation, other->question + ' ' + other->explanation});
            for (const Read& read : reads) {
                // The answer must appear as the same run of stemmed words, so "blue" is found in
                // "mix blue and yellow" but not in "bluebird".
                if (!Contains(Words(read.names), answer))
                    continue;
                // Counts content words shared with the asked stem; a set on both sides means a
                // repeated word counts once.
                int shared = 0;
                for (const std::string& word : ContentWords(read.about, answer))
                    shared += int(topic.count(word));
                // With a single shared word such as color, the hit is taken as a different subject
                // and ignored.
                if (shared < 2)
                    continue;
                const std::string stem = other->question.c_str();
                const FairPair* fair = nullptr;
                // rfind with position 0 only tests for a prefix; if several entries match, the
                // last one is the one recorded.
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
    // used holds distinct entries, so equality means each entry of kFair still excused at least
    // one hit.
    EXPECT_EQ(used.size(), std::size(kFair)) << "a fair pair the file no longer holds";
}

// Always pressing True must not win: in every grade at least 40 % of the
// true/false answers, pictures included, are False.
TEST_F(QuestionSetFairness, TrueAndFalseAreBalancedInEveryGrade)
{
    // The final's grade is included, so each grade from 1 up to kFinalGrade is held to the same
    // ratio.
    for (int32_t grade = 1; grade <= QuestionDB::kFinalGrade; ++grade) {
        SCOPED_TRACE(grade);
        int statements = 0, falseOnes = 0;
        // Walks the grade's bucket from the database rather than All(), so only that grade's
        // records are counted.
        for (QBase* record : sDb->GetBucket(grade)) {
            if (auto* truth = dynamic_cast<QTrueFalse*>(record)) {
                ++statements;
                falseOnes += !truth->answerIsTrue;
            }
        }
        // Requires at least ten statements, so a grade cannot meet the ratio with just two or
        // three of them.
        EXPECT_GE(statements, 10);
        // Cross-multiplies to stay in integers: 4 False of 10 gives 400 against 400 and passes; 3
        // of 10 gives 300 against 400 and fails.
        EXPECT_GE(falseOnes * 100, statements * 40) << falseOnes << " of " << statements << " False";
    }
}

} // namespace
