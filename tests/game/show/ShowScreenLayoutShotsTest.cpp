// The show's choice screens laid out from the game's own scripts over what
// the camera shows behind them, the studio and the cast the build makes
// seen through the shot the show takes for each: the question board's tiles
// stand on the main screen's chalkboard, inside its wooden frame, for a
// board of every grade; the classmate cards leave every classmate's face in
// sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/base/event/EventTestSupport.h"
#include "game/show/ShowController.h"
#include "game/show/cast/KChild.h"
#include "game/show/cast/KChildManager.h"
#include "game/show/question/Question.h"
#include "game/show/screens/ChooseClassmate.h"
#include "game/show/screens/QuestionBoard.h"
#include "game/stage/KText.h"
#include "game/stage/camera/CameraShots.h"
#include "game/stage/model/XBone.h"
#include "game/stage/model/XElem.h"
#include "game/stage/model/XVertex.h"
#include "game/stage/scene/Element.h"
#include "game/stage/scene/SceneSet.h"
#include "platform/Matrix.h"
#include "render/FontCache.h"
#include "render/MeshFile.h"
#include "render/TextLayout.h"
#include "render/TextServices.h"
#include "support/FileBytes.h"
#include "ui/HostedScriptSupport.h"
#include "ui/Text.h"

namespace show_screen_shots {

const std::string kBuilt = std::string(QUILLORY_ASSET_DIR) + "/";
const std::string kSource = std::string(QUILLORY_SOURCE_DIR) + "/assets/";

std::string Describe(const TRect& r)
{
    return StrFormat("(%d, %d) - (%d, %d)", int(r.left), int(r.top), int(r.right), int(r.bottom)).c_str();
}

// Where points of the set fall on the 800 x 600 screen through the shot:
// the view and projection the set is drawn with (the height over the width
// as the aspect), their bounding rectangle.
TRect OnScreen(const std::vector<TVec3>& points, const KScene::CameraRecord& shot)
{
    TMat4 view;
    view.Translate(TVec3(-shot.x, -shot.y, -shot.z));
    view.RotateYawPitchRoll(shot.yaw, shot.pitch, shot.roll);
    TMat4 projection;
    projection.SetPerspective(0.5f, 32.0f, shot.fov, 600.0f / 800.0f, TVec2(0, 0));
    const TMat4 transform = view * projection;
    TRect box{100000, 100000, -100000, -100000};
    for (const TVec3& p : points) {
        const TVec4 clip = TVec4(p, 1) * transform;
        const int32_t x = int32_t(400 + 400 * clip.x / clip.w), y = int32_t(300 - 300 * clip.y / clip.w);
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
    return box;
}

class ShowScreenShots : public uitest::HostedScriptFixture {
protected:
    void SetUp() override
    {
        HostedScriptFixture::SetUp();
        // The tiles' chalk, as the build makes it.
        Add("fonts/chalk.mvec", kBuilt + "fonts/chalk.mvec");
        mFonts = std::make_unique<TFontCache>(reinterpret_cast<const uint8_t*>(mFiles.back()->data()),
                                              mFiles.back()->size());
        SetTextServices(mFonts.get(), nullptr);
        for (const char* script : {"QuestionBoard", "chooseclassmate"})
            Add(std::string("scripts/") + script + ".lua", kSource + "scripts/" + script + ".lua");
        eventtest::FreshEventManager();
        mShow = ShowController::Instance();
    }
    void TearDown() override
    {
        mManager->HandleEvent(uitest::Ev(kEventIdle));
        ShowController::Destroy();
        Quillory::KChildManager::Destroy();
        KScene::KSceneSet::Destroy();
        eventtest::FreshEventManager();
        SetTextServices(nullptr, nullptr);
        mFonts.reset();
        HostedScriptFixture::TearDown();
    }

    void Add(const std::string& name, const std::string& path)
    {
        mFiles.push_back(std::make_unique<std::string>(ReadAll(path)));
        ASSERT_FALSE(mFiles.back()->empty()) << path;
        RegisterMemoryFile(name.c_str(), mFiles.back()->data(), uint32_t(mFiles.back()->size()));
    }

    template <class W>
    std::unique_ptr<W> Open()
    {
        auto window = std::make_unique<W>();
        mManager->GetTopModal()->AddChild(window.get(), true);
        return window;
    }

    // The chalkboard the main screen shows through the board shot: the
    // screen's picture ("backgrounds/blackboard_clear", its wooden frame 6
    // of its 256 texels wide on every side) stretched over the screen.
    TRect BoardChalkboard()
    {
        Add("mesh/set/Set.xml", kBuilt + "mesh/set/Set.xml");
        KScene::KSceneSet::Instance()->Load(TString("mesh/set/Set.xml"), true);
        std::shared_ptr<KScene::KElement> screen = KScene::KSceneSet::Instance()->FindElement(TString("mainscreen_1"));
        EXPECT_TRUE(screen);
        if (!screen)
            return {};
        const std::string mesh = ReadAll(kBuilt + screen->GetMeshPath().c_str());
        TMeshData data;
        EXPECT_TRUE(ParseMesh(reinterpret_cast<const uint8_t*>(mesh.data()), mesh.size(), "mainscreen_1", data));
        std::vector<TVec3> corners;
        for (const TMeshVertex& v : data.vertices)
            corners.push_back(screen->GetWorld() ? TransformPoint(TVec3(v.x, v.y, v.z), *screen->GetWorld())
                                                 : TVec3(v.x, v.y, v.z));
        const TRect r = OnScreen(corners, KScene::kBoardShot);
        const int32_t frameX = (r.Width() * 6 + 255) / 256, frameY = (r.Height() * 6 + 255) / 256;
        return {r.left + frameX, r.top + frameY, r.right - frameX, r.bottom - frameY};
    }

    // The classmates' heads, seated as they are when the show starts,
    // through the classmate choice's shot, in roster order.
    std::vector<TRect> ClassmatesHeads()
    {
        for (int i = 1; i <= 5; ++i)
            for (const char* ext : {".x", ".xml"}) {
                const std::string file = "kids/kid" + std::to_string(i) + ext;
                Add("mesh/" + file, kBuilt + "mesh/" + file);
            }
        Add(Quillory::KChildManager::kRosterFile, kSource + Quillory::KChildManager::kRosterFile);
        Quillory::KChildManager* cast = Quillory::KChildManager::Instance();
        std::vector<TRect> heads;
        for (int32_t i = 0; i < int32_t(cast->GetClassmateCount()); ++i) {
            const std::shared_ptr<KScene::XElem>& mesh = cast->GetChild(i)->GetMeshFrame();
            EXPECT_TRUE(mesh) << "classmate " << i;
            if (!mesh)
                continue;
            // The mesh frame is a root of its model: its matrix places it.
            std::vector<TVec3> head;
            for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
                const KScene::XVertexWeights* weights = mesh->GetWeights(v);
                for (uint32_t k = 0; weights && k < weights->Count(); ++k)
                    if (weights->Weight(k) > 0.5f && weights->Bone(k)->GetName() == "Head")
                        head.push_back(TransformPoint(mesh->GetVertex(v)->position, mesh->GetLocal()));
            }
            EXPECT_FALSE(head.empty()) << "classmate " << i;
            heads.push_back(OnScreen(head, KScene::kIntroShot));
        }
        return heads;
    }

    std::vector<std::unique_ptr<std::string>> mFiles;
    std::unique_ptr<TFontCache> mFonts;
    ShowController* mShow = nullptr;
    std::vector<std::unique_ptr<KQuestion::QMult>> mQuestions;
};

// Ten questions, two of each grade, as a board is dealt: every tile's
// button (its pictures are made at its size), the fifth grade's at the
// bottom too, and its label on the chalkboard, the label whole on its tile.
TEST_F(ShowScreenShots, TheBoardsTilesStandOnTheChalkboard)
{
    const TRect chalkboard = BoardChalkboard();
    ASSERT_GT(chalkboard.Width(), 600) << Describe(chalkboard);
    const char* const subjects[] = {"Geography", "Language", "Science", "History", "Music"};
    for (int i = 0; i < 10; ++i) {
        auto question = std::make_unique<KQuestion::QMult>();
        question->grade = 1 + i / 2;
        question->subject = subjects[i % 5];
        mShow->GetRecord().board.push_back(question.get());
        mQuestions.push_back(std::move(question));
    }
    std::unique_ptr<KQuestion::QuestionBoard> board = Open<KQuestion::QuestionBoard>();
    int tiles = 0;
    for (int i = 0; i < 10; ++i)
        for (const std::string name : {"btn_q", "txt_q"}) {
            TWindow* part = board->FindChild(TString((name + std::to_string(i)).c_str()));
            ASSERT_NE(part, nullptr) << name << i;
            const TRect r = part->GetScreenRect();
            EXPECT_EQ(TRect::Intersect(r, chalkboard), r)
                << name << i << " (grade " << 1 + i / 2 << ") at " << Describe(r) << " leaves the chalkboard "
                << Describe(chalkboard);
            ++tiles;
            if (auto* label = TWindow::Cast<TText>(part)) {
                ASSERT_NE(label->GetLayout(), nullptr) << name << i;
                EXPECT_TRUE(KTex::KText::FitsBox(*label->GetLayout(), label->GetWidth(), label->GetHeight()))
                    << label->GetText().c_str();
            }
        }
    EXPECT_EQ(tiles, 20);
}

// The classmate choice is made looking at the five seated classmates: no
// card, nor its name or subjects, lies over a face; the name and the
// subjects fit the smaller card.
TEST_F(ShowScreenShots, TheClassmateCardsLeaveTheFacesInSight)
{
    const std::vector<TRect> heads = ClassmatesHeads();
    ASSERT_EQ(heads.size(), 5u);
    std::unique_ptr<Quillory::ChooseClassmate> choice = Open<Quillory::ChooseClassmate>();
    for (int card = 1; card <= 5; ++card) {
        TWindow* button = choice->FindChild(TString(("btn0" + std::to_string(card)).c_str()));
        ASSERT_NE(button, nullptr) << card;
        const TRect r = button->GetScreenRect();
        for (size_t k = 0; k < heads.size(); ++k)
            EXPECT_TRUE(TRect::Intersect(r, heads[k]).IsEmpty())
                << "card " << card << " at " << Describe(r) << " hides classmate " << k << "'s face at "
                << Describe(heads[k]);
        for (const char* part : {"_name", "_subjects"}) {
            auto* text = TWindow::Cast<TText>(button->FindChild(TString(("txt0" + std::to_string(card) + part).c_str())));
            ASSERT_NE(text, nullptr) << card << part;
            ASSERT_NE(text->GetLayout(), nullptr) << card << part;
            EXPECT_FALSE(text->GetText().IsEmpty()) << card << part;
            EXPECT_TRUE(KTex::KText::FitsBox(*text->GetLayout(), text->GetWidth(), text->GetHeight()))
                << text->GetText().c_str();
        }
    }
}

} // namespace show_screen_shots
