// Animated textures: finding and reading the .xml and .anm descriptions
// (damaged ones too), the default script, frame queries, the quad a frame
// draws (on the recording device) and sharing through the asset manager.
#include "AnimFixture.h"

#include <cmath>

#include "platform/AssetManager.h"
#include "support/ImageWriter.h"
#include "support/ScopedHook.h"

namespace {

// A well-formed description shared by several tests: frame "a" sets registration, a six-value
// transform and three anchors, two of them named "hand"; frames "b" to "d" exercise inheritance;
// the <note/> child is not a frame; and the script's text is ignored because "luascript" is given.
const char* kGoodXml = R"xml(<sequence name="walk" source="walk.fla">
  <img regx="3" regy="4" xform="2 3" w="128" h="64" name="sheet.png" mask=""/>
  <framelist>
    <frame name="a" x="0" y="0" w="32" h="16" regx="5" regy="6" xform="1 2 3 4 5 6">
      <anchor name="hand" x="7" y="8"/>
      <anchor name="hand" x="9" y="9"/>
      <anchor name="foot" x="1" y="2"/>
    </frame>
    <note/>
    <frame name="b" x="32" y="0" w="40" h="12"/>
    <frame name="c" x="0" y="16" w="8" h="30" regx="1" regy="2" xform="7 8"/>
    <frame name="d" x="64" y="0" w="0" h="0" xform="1  0.5 "/>
  </framelist>
  <script luascript="print(1)">ignored</script>
</sequence>)xml";

class AnimatedTextureTest : public AnimFixture {
};

// Lookup order: a name that is itself a file comes first, then name.xml, then name.anm. Here
// "anim/both" has both files and the XML wins, while an explicit ".anm" picks the binary one.
TEST_F(AnimatedTextureTest, TheDescriptionIsTheNameThenNameXmlThenNameAnm)
{
    // Two frames of a 16-pixel grid; only the sequence name differs between the two .anm files, so
    // each case shows which file was read.
    anm::Description fromAnm = anm::Grid(2, 1, 16);
    fromAnm.name = "anm";
    anm::Description only = fromAnm;
    only.name = "only";
    AddFile("anim/both.xml", R"(<sequence name="xml"><img name="sheet.png"/><framelist><frame w="4"/></framelist></sequence>)");
    AddFile("anim/both.anm", anm::Write(fromAnm));
    AddFile("anim/only.anm", anm::Write(only));
    // A file that exists but has another extension, so the extension and not the contents decides
    // whether it can be read.
    AddFile("anim/notes.txt", "<sequence/>");
    struct Case {
        const char* name;
        const char* sequence; // null: the load fails
        const char* folder;
        // The log line a failing case must write exactly once.
        const char* log;
    } cases[] = {
        {"anim/both", "xml", "anim/", nullptr},
        {"anim/both.anm", "anm", "anim/", nullptr},
        {"anim/both?slow", "xml", "anim/", nullptr},
        {"anim\\only", "only", "anim\\", nullptr},
        {"ANIM/ONLY.ANM", "only", "ANIM/", nullptr},
        {"anim/none", nullptr, nullptr, "anim/none: no description"},
        {"anim/notes.txt", nullptr, nullptr, "anim/notes.txt: neither .xml nor .anm"},
    };
    for (const Case& c : cases) {
        TAnimatedTextureRef texture = Describe(c.name);
        if (!c.sequence) {
            EXPECT_FALSE(texture) << c.name;
            EXPECT_EQ(LogCount(c.log), 1) << c.name;
            continue;
        }
        ASSERT_TRUE(texture) << c.name;
        const TAnimatedTextureData& d = texture->GetDescription();
        EXPECT_STREQ(d.sequenceName.c_str(), c.sequence) << c.name;
        // The folder is everything up to and including the last separator, "/" or "\\", with the
        // case as given: "ANIM/" for "ANIM/ONLY.ANM", "anim\\" for "anim\\only".
        EXPECT_STREQ(d.folder.c_str(), c.folder) << c.name;
        // The "?slow" suffix is cut off before the description name is stored, yet the lookup
        // still finds "anim/both.xml".
        EXPECT_EQ(d.descriptionName.Find('?'), -1) << c.name;
    }
    // A name without a folder has none.
    AddFile("top.anm", anm::Write(only));
    // "top" has no separator, so the folder stays empty while "top.anm" is still found.
    TAnimatedTextureRef top = Describe("top");
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->GetDescription().folder.IsEmpty());
}

// Checks the sequence-level attributes, and how a frame without its own regx, regy or xform takes
// those of the frame before it, while a frame that gives an xform starts again from the identity.
TEST_F(AnimatedTextureTest, XmlFramesInheritRegistrationAndTransformsFromTheFrameBefore)
{
    AddFile("anim/walk.xml", kGoodXml);
    TAnimatedTextureRef texture = Describe("anim/walk");
    ASSERT_TRUE(texture);
    const TAnimatedTextureData& d = texture->GetDescription();
    EXPECT_STREQ(d.sequenceName.c_str(), "walk");
    EXPECT_STREQ(d.source.c_str(), "walk.fla");
    EXPECT_STREQ(d.imageName.c_str(), "sheet.png");
    EXPECT_TRUE(d.maskName.IsEmpty());
    // The img element's regx, regy, w and h become the image registration and size.
    EXPECT_EQ(d.imageRegX, 3);
    EXPECT_EQ(d.imageRegY, 4);
    EXPECT_EQ(d.imageWidth, 128);
    EXPECT_EQ(d.imageHeight, 64);
    // Two values given, the other two keep theirs.
    const float imageXform[4] = {2, 3, 0, 0};
    // The image transform keeps 0 where the attribute gives no value: "2 3" reads as {2, 3, 0, 0},
    // whereas frame transforms start from the identity {1, 0, 0, 1, 0, 0}.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.imageTransform[i], imageXform[i]) << i;
    // "luascript" is preferred over the element's text "ignored".
    EXPECT_STREQ(d.script.c_str(), "print(1)");

    struct Want {
        const char* name;
        int32_t x, y, w, h, regx, regy;
        float xform[6];
        size_t anchors;
    } want[] = {
        {"a", 0, 0, 32, 16, 5, 6, {1, 2, 3, 4, 5, 6}, 3},
        {"b", 32, 0, 40, 12, 5, 6, {1, 2, 3, 4, 5, 6}, 0},   // all inherited
        {"c", 0, 16, 8, 30, 1, 2, {7, 8, 0, 1, 0, 0}, 0},    // two values over the identity
        {"d", 64, 0, 0, 0, 1, 2, {1, 0.5f, 0, 1, 0, 0}, 0},  // blanks between and after
    };
    // The <note/> between frames "a" and "b" is skipped, so there are four frames, not five.
    ASSERT_EQ(texture->GetFrameCount(), 4) << "other children of the list are skipped";
    for (int i = 0; i < 4; ++i) {
        // Frame "d" inherits regx 1 and regy 2 from "c", and its xform "1  0.5 ", with a doubled
        // blank and a trailing one, still parses to two values over the identity.
        const TAnimatedFrame& f = d.frames[size_t(i)];
        const Want& w = want[i];
        EXPECT_STREQ(f.name.c_str(), w.name);
        // TRect only packs x, y, w and h here so that all four compare in one check.
        EXPECT_EQ(TRect(f.x, f.y, f.w, f.h), TRect(w.x, w.y, w.w, w.h)) << w.name;
        EXPECT_EQ(f.regx, w.regx) << w.name;
        EXPECT_EQ(f.regy, w.regy) << w.name;
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(f.transform[k], w.xform[k]) << w.name << " value " << k;
        // Duplicate anchor names are all kept: "a" has three anchors though two share "hand".
        EXPECT_EQ(f.anchors.size(), w.anchors) << w.name;
    }
    // The widest is b's 40 and the tallest is c's 30; the zero-sized "d" changes neither.
    EXPECT_EQ(d.widestFrame, 40);
    EXPECT_EQ(d.tallestFrame, 30);

    // The first frame without "regx" is registered at (0, 0); the script
    // is the element's text when "luascript" is empty.
    AddFile("anim/text.xml", R"(<?xml version="1.0"?><doc><sequence><img name="s.png"/><framelist>
        <frame w="4" h="4" regy="9"/></framelist><script>delay(1)</script></sequence></doc>)");
    // An explicit .xml name; the XML declaration and the enclosing <doc> element do not stop the
    // sequence from being found.
    TAnimatedTextureRef text = Describe("anim/text.xml");
    ASSERT_TRUE(text) << "the sequence may sit under a root element";
    EXPECT_EQ(text->GetDescription().frames[0].regx, 0);
    // regy="9" is not used: without regx, the first frame is registered at (0, 0).
    EXPECT_EQ(text->GetDescription().frames[0].regy, 0);
    EXPECT_STREQ(text->GetDescription().script.c_str(), "delay(1)");
    // With no xform on img, the first image transform value is the kNoTransform marker.
    EXPECT_EQ(text->GetDescription().imageTransform[0], TAnimatedTextureData::kNoTransform);
}

TEST_F(AnimatedTextureTest, XmlWithoutItsRequiredElementsFailsWithALogLine)
{
    struct Case {
        const char* what;
        std::string xml;
        const char* log;
    } cases[] = {
        {"no sequence", "<seq><img/></seq>", "no sequence element"},
        {"no img", "<sequence><framelist><frame w='2'/></framelist></sequence>", "no img element"},
        {"no framelist", "<sequence><img name='a.png'/></sequence>", "no frames"},
        {"no frame in the list", "<sequence><img name='a.png'/><framelist><frames/></framelist></sequence>",
         "no frames"},
        {"cut off", "<sequence name=\"a\"><img name=\"a.png\"/><framelist><fr", "no frames"},
        {"empty file", "", "no sequence element"},
        {"binary", std::string("\x00\xff<<>>&&\x01", 9), "no sequence element"},
    };
    int i = 0;
    // A cut-off document still reaches sequence and img, so it fails on the frames; empty and
    // binary input fail at the first check. The binary case passes its length, 9, because the
    // string starts with a nul byte.
    for (const Case& c : cases) {
        const std::string name = "anim/bad" + std::to_string(i++) + ".xml";
        AddFile(name, c.xml);
        EXPECT_FALSE(Describe(name)) << c.what;
        EXPECT_EQ(LogCount(name + ": " + c.log), 1) << c.what;
    }
    // Negative sizes are read as 0, with a line.
    AddFile("anim/neg.xml", R"(<sequence><img name="a.png"/><framelist><frame w="-5" h="3"/></framelist></sequence>)");
    // w="-5" is kept as a frame of width 0 with a log line, rather than refusing the file.
    TAnimatedTextureRef neg = Describe("anim/neg.xml");
    ASSERT_TRUE(neg);
    // GetFrameRect returns edges: left 0, top 0, right 0 + 0, bottom 0 + 3.
    EXPECT_EQ(neg->GetFrameRect(0), TRect(0, 0, 0, 3));
    EXPECT_EQ(LogCount("frame size -5 read as 0"), 1);
}

// Round-trips every field the .anm writer sets through the loader.
TEST_F(AnimatedTextureTest, AnmDescriptionsAreReadInFull)
{
    // Three 20-pixel grid frames side by side, so frame 2 starts at x 40; the grid's names make
    // frame 1 "f1", as checked below.
    anm::Description d = anm::Grid(3, 1, 20);
    d.name = "run";
    d.source = "run.src";
    d.regx = 1;
    d.regy = 2;
    d.w = 60;
    d.h = 20;
    d.xform[0] = 1;
    d.image = "sheet.png";
    d.mask = "mask.png";
    // An anchor with an empty name is still stored, giving frame 1 two anchors.
    d.frames[1].anchors = {{3, 4, "hand"}, {5, 6, ""}};
    d.frames[1].xform[3] = 0.5f;
    d.frames[2].w = 25;
    // Frame 2 is made 25 wide and -1 high to check the clamping and the widest and tallest values.
    d.frames[2].h = -1;
    d.script = "delay(10)";
    AddFile("anim/run.anm", anm::Write(d));
    TAnimatedTextureRef texture = Describe("anim/run");
    ASSERT_TRUE(texture);
    const TAnimatedTextureData& got = texture->GetDescription();
    EXPECT_STREQ(got.sequenceName.c_str(), "run");
    EXPECT_STREQ(got.source.c_str(), "run.src");
    EXPECT_STREQ(got.imageName.c_str(), "sheet.png");
    EXPECT_STREQ(got.maskName.c_str(), "mask.png");
    EXPECT_EQ(TRect(got.imageRegX, got.imageRegY, got.imageWidth, got.imageHeight), TRect(1, 2, 60, 20));
    EXPECT_EQ(got.imageTransform[0], 1.0f);
    EXPECT_STREQ(got.script.c_str(), "delay(10)");
    ASSERT_EQ(texture->GetFrameCount(), 3);
    // From x 40, y 0, w 25 and h read as 0: right is 40 + 25 = 65 and bottom stays 0.
    EXPECT_EQ(texture->GetFrameRect(2), TRect(40, 0, 65, 0)) << "a negative height reads as 0";
    EXPECT_EQ(got.frames[1].transform[3], 0.5f);
    EXPECT_STREQ(got.frames[1].name.c_str(), "f1");
    ASSERT_EQ(got.frames[1].anchors.size(), 2u);
    EXPECT_STREQ(got.frames[1].anchors[0].name.c_str(), "hand");
    EXPECT_EQ(got.frames[1].anchors[1].y, 6);
    // Frame 2's 25 is the widest; its height reads as 0, so the tallest stays the grid's 20.
    EXPECT_EQ(got.widestFrame, 25);
    EXPECT_EQ(got.tallestFrame, 20);

    // No frames is no failure; without SCRP the default script is written.
    anm::Description empty;
    // No SCRP tag is written at all, which is what makes the loader generate the default script.
    empty.withScript = false;
    AddFile("anim/empty.anm", anm::Write(empty));
    TAnimatedTextureRef none = Describe("anim/empty");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetFrameCount(), 0);
    // With zero frames, the default script has no frames{} line.
    EXPECT_STREQ(none->GetDescription().script.c_str(), "function DoAnim()\n    delay(60);\nend\n");
}

// Cuts every prefix of a valid file and builds files whose counts or lengths point past the end;
// each must be refused with its log line, except where only the optional SCRP tag is missing.
TEST_F(AnimatedTextureTest, DamagedAnmFilesAreRefusedWithoutReadingPastTheEnd)
{
    anm::Description d = anm::Grid(2, 1, 16);
    d.frames[0].anchors = {{1, 1, "a"}};
    const std::string good = anm::Write(d);
    d.withScript = false;
    // framesEnd is the length of the same file without SCRP, that is, where the script tag would
    // start.
    const size_t framesEnd = anm::Write(d).size();

    // Every cut of a good file: before the end of the frames it fails;
    // short of a whole SCRP tag it takes the default script; inside the
    // script it fails.
    for (size_t length = 0; length < good.size(); ++length) {
        const std::string name = "anim/cut" + std::to_string(length) + ".anm";
        AddFile(name, good.substr(0, length));
        // A cut loads only when the frames are complete and fewer than the 4 tag bytes follow: a
        // partial tag counts as no tag, while a whole tag with a cut length or cut text is
        // refused.
        const bool loads = length >= framesEnd && length < framesEnd + 4;
        TAnimatedTextureRef texture = Describe(name);
        EXPECT_EQ(bool(texture), loads) << "cut at " << length;
        if (texture) {
            // Two frames, so the default script lists frames{1,2}.
            EXPECT_STREQ(texture->GetDescription().script.c_str(),
                         "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
        }
    }

    // Counts and lengths larger than the file, and wrong tags.
    auto header = [] { return anm::Writer().Tag("ANIM").Int(0).Int(0).Str("n").Str("s"); };
    // header() is a minimal ANIM block (two ints, name and source); image() appends a minimal IMGN
    // block of four ints, four floats, an image name and an empty mask.
    auto image = [](anm::Writer w) {
        w.Tag("IMGN").Int(0).Int(0).Int(0).Int(0).Float(0).Float(0).Float(0).Float(0).Str("i").Str("");
        return w;
    };
    // Each case stops at a different block, and its log reason names the first block that could
    // not be read.
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"wrong magic", anm::Writer().Tag("ANIX").bytes, "no ANIM tag"},
        {"name longer than the file", anm::Writer().Tag("ANIM").Int(0).Int(0).Int(0x7FFFFFFF).bytes, "no IMGN tag"},
        {"wrong image tag", header().Tag("IMGX").bytes, "no IMGN tag"},
        {"wrong frame tag", image(header()).Tag("FRMX").bytes, "no FRMS tag"},
        {"2^31 - 1 frames", image(header()).Tag("FRMS").Int(0x7FFFFFFF).bytes, "truncated or corrupt frame list"},
        {"frames for 2 of 3", [&] {
             // Declares three frames but writes two, each of six ints, six floats, an empty name
             // and zero anchors, then pads with 40 zero bytes, too few to hold the third frame.
             anm::Writer w = image(header());
             w.Tag("FRMS").Int(3);
             for (int i = 0; i < 2; ++i)
                 w.Int(0).Int(0).Int(0).Int(0).Int(1).Int(1).Float(1).Float(0).Float(0).Float(1).Float(0).Float(0).Str("").Int(0);
             return w.bytes + std::string(40, '\0');
         }(),
         "truncated or corrupt frame list"},
        {"2^31 - 1 anchors", [&] {
             // One frame whose anchor count is 2^31 - 1 with no anchor data after it.
             anm::Writer w = image(header());
             w.Tag("FRMS").Int(1).Int(0).Int(0).Int(0).Int(0).Int(1).Int(1);
             w.Float(1).Float(0).Float(0).Float(1).Float(0).Float(0).Str("").Int(0x7FFFFFFF);
             return w.bytes;
         }(),
         "truncated or corrupt frame list"},
        {"script longer than the file", image(header()).Tag("FRMS").Int(0).Tag("SCRP").Int(1000).Str("x").bytes,
         "truncated script"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "anim/bad" + std::to_string(i++) + ".anm";
        AddFile(name, c.bytes);
        EXPECT_FALSE(Describe(name)) << c.what;
        // The reason is prefixed with the file name and ": ", so each case's uniquely numbered
        // file counts only its own line.
        EXPECT_EQ(LogCount(name + ": " + c.log), 1) << c.what;
    }

    // Negative counts and lengths read as none.
    anm::Writer w = header();
    w = image(w);
    // FRMS -4 reads as no frames. SCRP -1 reads as an empty script, not the default one, because
    // the tag itself is present.
    w.Tag("FRMS").Int(-4).Tag("SCRP").Int(-1);
    AddFile("anim/negative.anm", w.bytes);
    TAnimatedTextureRef negative = Describe("anim/negative");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->GetFrameCount(), 0);
    EXPECT_TRUE(negative->GetDescription().script.IsEmpty());
}

// Without a script, the loader writes delay(60) and then one frames{} line numbering the frames
// from 1 to the frame count, or no such line when there are none.
TEST_F(AnimatedTextureTest, TheDefaultScriptListsEveryFrameFromOne)
{
    struct Case {
        int32_t frames;
        const char* script;
    } cases[] = {
        {0, "function DoAnim()\n    delay(60);\nend\n"},
        {1, "function DoAnim()\n    delay(60);\n    frames{1};\nend\n"},
        {3, "function DoAnim()\n    delay(60);\n    frames{1,2,3};\nend\n"},
        {12, "function DoAnim()\n    delay(60);\n    frames{1,2,3,4,5,6,7,8,9,10,11,12};\nend\n"},
    };
    for (const Case& c : cases) {
        // c.frames cells of 8 pixels in one row; zero frames is allowed too.
        anm::Description d = anm::Grid(c.frames, 1, 8);
        d.withScript = false;
        const std::string name = "anim/script" + std::to_string(c.frames) + ".anm";
        AddFile(name, anm::Write(d));
        TAnimatedTextureRef texture = Describe(name);
        ASSERT_TRUE(texture);
        EXPECT_STREQ(texture->GetDescription().script.c_str(), c.script) << c.frames;
    }
    // An XML description without a script element too.
    AddFile("anim/noscript.xml", "<sequence><img name='a.png'/><framelist><frame/><frame/></framelist></sequence>");
    // An XML description without a <script> element gets the same default.
    TAnimatedTextureRef xml = Describe("anim/noscript.xml");
    ASSERT_TRUE(xml);
    EXPECT_STREQ(xml->GetDescription().script.c_str(), "function DoAnim()\n    delay(60);\n    frames{1,2};\nend\n");
}

// SetFrame ignores values outside 0 to count - 1 except -1, which means no frame; width and height
// follow the current frame's size.
TEST_F(AnimatedTextureTest, FrameQueriesFollowTheCurrentFrame)
{
    AddFile("anim/walk.xml", kGoodXml);
    TAnimatedTextureRef t = Describe("anim/walk");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetFrame(), 0);

    struct Case {
        int32_t set;
        int32_t frame; // current frame afterwards
        uint32_t w, h;
    } cases[] = {
        {1, 1, 40, 12}, {4, 1, 40, 12}, {-2, 1, 40, 12}, {3, 3, 0, 0}, {-1, -1, 0, 0}, {2, 2, 8, 30},
    };
    // Trace: 1 picks "b" (40 x 12); 4 and -2 leave frame 1; 3 picks "d" (0 x 0); -1 is kept with
    // size 0; 2 picks "c" (8 x 30).
    for (const Case& c : cases) {
        t->SetFrame(c.set);
        EXPECT_EQ(t->GetFrame(), c.frame) << c.set;
        EXPECT_EQ(t->GetWidth(), c.w) << c.set;
        EXPECT_EQ(t->GetHeight(), c.h) << c.set;
    }

    EXPECT_EQ(t->GetFrameRect(0), TRect(0, 0, 32, 16));
    // Frame "c": left 0, top 16, right 0 + 8 = 8, bottom 16 + 30 = 46.
    EXPECT_EQ(t->GetFrameRect(2), TRect(0, 16, 8, 46));
    // Out-of-range indices, -1 included, give an empty rectangle.
    EXPECT_EQ(t->GetFrameRect(4), TRect());
    EXPECT_EQ(t->GetFrameRect(-1), TRect());
    // Preset to 9 so the checks show GetRegistration writes both values, even for frame 7, which
    // does not exist and gives (0, 0).
    int32_t rx = 9, ry = 9;
    t->GetRegistration(1, rx, ry);
    EXPECT_EQ(TRect(rx, ry, 0, 0), TRect(5, 6, 0, 0));
    t->GetRegistration(7, rx, ry);
    EXPECT_EQ(TRect(rx, ry, 0, 0), TRect());

    // Anchors of the current frame, first match, exact bytes.
    int32_t x = 0, y = 0;
    t->SetFrame(0);
    // The first "hand" of frame 0 wins: (7, 8), not the later (9, 9).
    EXPECT_TRUE(t->GetAnchor("hand", &x, &y));
    EXPECT_EQ(TRect(x, y, 0, 0), TRect(7, 8, 0, 0));
    // A null x pointer is allowed; only y is written.
    EXPECT_TRUE(t->GetAnchor("foot", nullptr, &y));
    EXPECT_EQ(y, 2);
    // Names match byte for byte, so "Hand" and the empty name find nothing.
    EXPECT_FALSE(t->GetAnchor("Hand", &x, &y));
    EXPECT_FALSE(t->GetAnchor("", &x, &y));
    t->SetFrame(1);
    EXPECT_FALSE(t->GetAnchor("hand", &x, &y)) << "frame 1 has no anchors";
    t->SetFrame(-1);
    EXPECT_FALSE(t->GetAnchor("hand", &x, &y));
}

// The frame transform is on when the image transform's first value is set.
std::string Sheet(bool frameTransforms)
{
    // Three frames on the 128-pixel sheet: 32 x 32 registered at (8, 4), 16 x 8 registered at (2,
    // 2) with a scale of 2 across and 0.5 down, and one of width 0.
    std::string xml = R"(<sequence><img name="sheet.png" xform=")";
    xml += frameTransforms ? "1" : "";
    xml += R"("/><framelist>
        <frame x="64" y="0" w="32" h="32" regx="8" regy="4"/>
        <frame x="0" y="32" w="16" h="8" regx="2" regy="2" xform="2 0 0 0.5"/>
        <frame x="96" y="96" w="0" h="32"/>
      </framelist></sequence>)";
    return xml;
}

// Each case draws one frame at (100, 50) on the recording device and reads corners 0 and 2 of the
// recorded quad, in screen pixels and in sheet texels.
TEST_F(AnimatedTextureTest, AFrameDrawsItsRectanglePlacedByItsRegistration)
{
    AddFile("anim/plain.xml", Sheet(false));
    AddFile("anim/turned.xml", Sheet(true));
    // Get also loads the sheet through the fake loader, so the texture data has a surface.
    TAnimatedTextureRef plain = TAnimatedTexture::Get("anim/plain");
    TAnimatedTextureRef turned = TAnimatedTexture::Get("anim/turned");
    ASSERT_TRUE(plain && turned);
    // The fake loader gives "anim/sheet.png" a 128-pixel square surface; texture coordinates are
    // multiplied by it to compare in texels.
    const float side = float(plain->GetData()->mSurfaceWidth);
    ASSERT_EQ(side, 128.0f);

    struct Case {
        const char* what;
        TAnimatedTextureRef texture;
        int32_t frame;
        uint32_t flags;
        TVec2 origin;
        TRect source;
        float left, top, right, bottom; // screen corners 0 and 2 (mirroring swaps them)
        TRect texels;                    // the texels drawn
    } cases[] = {
        {"registration at the position", plain, 0, 0, {}, {}, 92, 46, 124, 78, {64, 0, 96, 32}},
        {"own origin kept", plain, 0, kDrawAtOrigin, {1, 2}, {}, 99, 48, 131, 80, {64, 0, 96, 32}},
        {"mirrored: the registration from the right", plain, 0, kDrawMirrorX, {}, {}, 108, 46, 76, 78,
         {64, 0, 96, 32}},
        {"flipped", plain, 0, kDrawMirrorY, {}, {}, 92, 54, 124, 22, {64, 0, 96, 32}},
        {"a source rectangle is inside the frame", plain, 0, kDrawSourceRect, {}, {0, 0, 10, 10}, 92, 46, 102, 56,
         {64, 0, 74, 10}},
        {"and cut to it", plain, 0, kDrawSourceRect, {}, {20, -5, 50, 10}, 92, 46, 104, 56, {84, 0, 96, 10}},
        {"frame transforms off", plain, 1, 0, {}, {}, 98, 48, 114, 56, {0, 32, 16, 40}},
        {"frame transforms on: scaled about the registration", turned, 1, 0, {}, {}, 96, 49, 128, 53,
         {0, 32, 16, 40}},
    };
    // Draws need an open frame in 2D mode; both are closed after the last draw.
    ASSERT_TRUE(Renderer().BeginDraw(false));
    ASSERT_TRUE(Renderer().Begin2d());
    // Frame 0 with regx 8 and regy 4 starts at (92, 46) and ends 32 further at (124, 78);
    // kDrawAtOrigin puts the origin (1, 2) in place of the registration, giving (99, 48). Mirrored
    // in x, the registration counts from the right, 32 - 8 = 24, so the quad spans 76 to 108 with
    // corner 0 at 108; flipped in y it spans 22 to 54 with corner 0 at 54.
    for (const Case& c : cases) {
        c.texture->SetFrame(c.frame);
        // Source rectangles are frame-relative and clipped to the frame: (20, -5, 50, 10) becomes
        // texels 84 to 96 by 0 to 10, drawn 12 x 10 still from (92, 46). Frame 1 starts at (98,
        // 48); with transforms on it is scaled about the registration: 100 - 2 * 2 = 96, 50 - 2 *
        // 0.5 = 49, 32 by 4 pixels.
        TDrawParams params(TVec2(100, 50), 1, 1, c.flags);
        params.origin = c.origin;
        params.sourceRect[0] = c.source.left;
        params.sourceRect[1] = c.source.top;
        params.sourceRect[2] = c.source.right;
        params.sourceRect[3] = c.source.bottom;
        // Cleared for each case so that draws[0] is this case's quad.
        GfxRecordingLog().draws.clear();
        c.texture->Draw(params);
        ASSERT_EQ(GfxRecordingLog().draws.size(), 1u) << c.what;
        std::vector<QuadCorner> quad = QuadOf(GfxRecordingLog().draws[0]);
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_NEAR(quad[0].x, c.left, 1e-4) << c.what;
        EXPECT_NEAR(quad[0].y, c.top, 1e-4) << c.what;
        EXPECT_NEAR(quad[2].x, c.right, 1e-4) << c.what;
        EXPECT_NEAR(quad[2].y, c.bottom, 1e-4) << c.what;
        EXPECT_FLOAT_EQ(quad[0].u * side, float(c.texels.left)) << c.what;
        EXPECT_FLOAT_EQ(quad[0].v * side, float(c.texels.top)) << c.what;
        EXPECT_FLOAT_EQ(quad[2].u * side, float(c.texels.right)) << c.what;
        EXPECT_FLOAT_EQ(quad[2].v * side, float(c.texels.bottom)) << c.what;
    }

    // Nothing: frame -1, a frame of width 0, a source rectangle beside the
    // frame; the position-and-angle draw goes through the frame too.
    GfxRecordingLog().draws.clear();
    // None of these three draws records anything: no frame, a zero-width frame, and a source
    // rectangle starting at x 40, past frame 0's width of 32.
    plain->SetFrame(-1);
    plain->Draw(TDrawParams(TVec2(100, 50), 1, 1, 0));
    plain->SetFrame(2);
    plain->Draw(TDrawParams(TVec2(100, 50), 1, 1, 0));
    plain->SetFrame(0);
    TDrawParams beside(TVec2(100, 50), 1, 1, kDrawSourceRect);
    beside.sourceRect[0] = 40;
    beside.sourceRect[2] = 60;
    beside.sourceRect[3] = 10;
    plain->Draw(beside);
    EXPECT_TRUE(GfxRecordingLog().draws.empty());
    // The position overload also places the frame by its registration: 10 - 8 = 2.
    plain->Draw(10, 10, 1, 1, 0, 0);
    ASSERT_EQ(GfxRecordingLog().draws.size(), 1u);
    EXPECT_FLOAT_EQ(QuadOf(GfxRecordingLog().draws[0])[0].x, 2.0f);
    Renderer().End2d();
    Renderer().EndDraw(false);
}

// The asset key joins the description name, the image override and the mask override with ":"; a
// "?slow" suffix and repeated Get calls share one texture.
TEST_F(AnimatedTextureTest, TexturesAreSharedByDescriptionImageAndMask)
{
    AddFile("anim/walk.xml", kGoodXml);
    TAnimatedTextureRef walk = TAnimatedTexture::Get("anim/walk");
    ASSERT_TRUE(walk);
    // The sheet name is looked up in the description's folder first.
    EXPECT_EQ(loads, std::vector<std::string>{"anim/sheet.png|"});
    EXPECT_EQ(assets->Find("anim/walk::"), walk);
    EXPECT_EQ(TAnimatedTexture::Get("anim/walk?slow"), walk);
    // HasAlpha is true even though the alpha-from-file flag is not set.
    EXPECT_TRUE(walk->HasAlpha());
    EXPECT_FALSE(walk->GetData()->HasFlag(TTextureData::kAlphaFromFile));
    EXPECT_STREQ(walk->GetClassName(), "TAnimatedTexture");
    EXPECT_TRUE(walk->IsKindOf(TAnimatedTexture::ClassId));
    EXPECT_TRUE(walk->IsKindOf(TTexture::ClassId));
    EXPECT_TRUE(walk->IsKindOf(TAsset::ClassId));

    // Overrides make other textures; the sheet falls back to its bare name.
    struct Case {
        const char* image;
        const char* mask;
        const char* key;
        std::vector<std::string> loads;
    } cases[] = {
        {"other.png", "", "anim/walk:other.png:", {"anim/other.png|", "other.png|"}},
        {"", "mask.png", "anim/walk::mask.png", {"anim/sheet.png|anim/mask.png"}},
        {"sheet.png", "none.png", nullptr, {"anim/sheet.png|anim/none.png", "sheet.png|none.png"}},
        {"none.png", "", nullptr, {"anim/none.png|", "none.png|"}},
    };
    // Each override is tried in the folder, then by its bare name. "mask.png" is found in the
    // folder on the first try, while "other.png" loads only by its bare name. A mask that loads
    // nowhere makes both tries fail.
    for (const Case& c : cases) {
        loads.clear();
        TAnimatedTextureRef texture = TAnimatedTexture::Get("anim/walk", c.image, c.mask);
        EXPECT_EQ(loads, c.loads) << c.image << " " << c.mask;
        if (!c.key) {
            EXPECT_FALSE(texture) << c.image << " " << c.mask;
            continue;
        }
        ASSERT_TRUE(texture) << c.key;
        EXPECT_NE(texture, walk) << c.key;
        EXPECT_EQ(assets->Find(c.key), texture) << c.key;
    }
    // The line names the failing sheet and appears once over the whole loop.
    EXPECT_EQ(LogCount("sheet none.png does not load"), 1);
    // A failed Get returns null and registers nothing, leaving walk and the two overrides.
    EXPECT_EQ(assets->GetEntryCount(), 3u) << "failures register nothing";

    // Once released, the name is read again.
    walk.reset();
    loads.clear();
    EXPECT_TRUE(TAnimatedTexture::Get("anim/walk"));
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(AnimatedTextureTest, ADeviceRestoreLoadsTheSheetAgainFromWhereItCame)
{
    // With the folder copy gone, the first load comes from the bare "sheet.png"; the restore must
    // reuse that name rather than search again.
    sheets.erase("anim/sheet.png"); // only the bare name loads
    AddFile("anim/walk.xml", kGoodXml);
    TAnimatedTextureRef walk = TAnimatedTexture::Get("anim/walk");
    ASSERT_TRUE(walk);
    walk->SetFrame(2);
    ASSERT_NE(TestTextureData(walk)->GetSurface(), nullptr);

    // ReleaseAll drops the surface while the texture object stays alive.
    assets->ReleaseAll();
    EXPECT_EQ(TestTextureData(walk)->GetSurface(), nullptr);
    loads.clear();
    platform->RestoreAssets();
    // One load, straight from the bare name.
    EXPECT_EQ(loads, std::vector<std::string>{"sheet.png|"});
    ASSERT_NE(TestTextureData(walk)->GetSurface(), nullptr);
    EXPECT_EQ(walk->GetFrame(), 2) << "the current frame survives";
    // The width is frame c's 8, so the kept description still gives the frame's size.
    EXPECT_EQ(walk->GetWidth(), 8u);
}

TEST_F(AnimatedTextureTest, ASheetAndItsMaskDecodeWithTheMasksRedAsAlpha)
{
    // nullptr replaces the fake loader so the real image decoders read the PNG files below.
    TScopedHook decoders(&SetTextureLoader, nullptr); // the image decoders
    // An 8 x 4 sheet: frame 0 red, frame 1 green; the mask's red channel
    // 0x40 over frame 0 and 0xC0 over frame 1.
    TPngSpec sheet, mask;
    sheet.width = mask.width = 8;
    sheet.height = mask.height = 4;
    // Rows hold three bytes per pixel, red, green and blue: the left half is red with mask red
    // 0x40, the right half green with mask red 0xC0.
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            const bool left = x < 4;
            sheet.rows.insert(sheet.rows.end(), {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0});
            mask.rows.insert(mask.rows.end(), {uint8_t(left ? 0x40 : 0xC0), 0, 0});
        }
    }
    const std::vector<uint8_t> sheetPng = MakePng(sheet), maskPng = MakePng(mask);
    ASSERT_FALSE(sheetPng.empty() || maskPng.empty());
    AddFile("anim/real/sheet.png", std::string(sheetPng.begin(), sheetPng.end()));
    AddFile("anim/real/mask.png", std::string(maskPng.begin(), maskPng.end()));
    // Frame 0 covers x 0 to 3 and frame 1 x 4 to 7; the mask name is resolved in the same folder
    // as the sheet.
    AddFile("anim/real/run.xml", R"(<sequence><img name="sheet.png" mask="mask.png"/>
        <framelist><frame w="4" h="4"/><frame x="4" w="4" h="4"/></framelist></sequence>)");

    TAnimatedTextureRef texture = TAnimatedTexture::Get("anim/real/run");
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->HasAlpha());
    // The stored file name includes the folder the sheet was found in.
    EXPECT_STREQ(texture->GetData()->mFileName.c_str(), "anim/real/sheet.png");
    uint32_t* pixels = nullptr;
    uint32_t pitch = 0;
    ASSERT_TRUE(texture->Lock(pixels, pitch));
    // Pixel (1, 1), in the red half, has alpha 0x40 from the mask's red and colour 0xFF0000; pixel
    // (6, 3), in the green half, has alpha 0xC0 and colour 0x00FF00.
    EXPECT_EQ(pixels[1 * pitch + 1], 0x40FF0000u);
    EXPECT_EQ(pixels[3 * pitch + 6], 0xC000FF00u);
    texture->Unlock();
}

} // namespace
