// The stage window: the pointer's orbit and the yaw limits, the camera
// animator taking over, the main-menu button following the show's record,
// the confetti it lets go of, and its place in the show controller.
#include <gtest/gtest.h>

#include <cmath>

#include "AnimTestSupport.h"
#include "game/base/ScreenSize.h"
#include "game/show/ShowController.h"
#include "game/base/event/ShowLinks.h"
#include "game/stage/StageLinks.h"
#include "game/stage/StageWindow.h"
#include "game/stage/camera/CameraAnimator.h"
#include "game/stage/camera/CameraShots.h"
#include "game/stage/effects/Confetti.h"
#include "game/stage/effects/LensFlare.h"
#include "game/stage/scene/SceneSet.h"
#include "render/Renderer.h"
#include "ui/Style.h"

namespace {

class StageWindowTest : public animtest::AnimFixture {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs before the show and the stage are made, and its TearDown
        // runs last, after the stage and every singleton below are gone.
        AnimFixture::SetUp();
        // The show the stage registers with.
        ShowController::Instance();
        mStage = new KDemo();
        mStage->SetSize(kScreenWidth, kScreenHeight);
    }

    void TearDown() override
    {
        // The stage is deleted before the singletons it registers with are destroyed; tests that
        // delete it themselves set mStage to null, so this delete then does nothing.
        delete mStage;
        KScene::LensFlare::Destroy();
        KScene::CameraAnimator::Destroy();
        KScene::KSceneSet::Destroy();
        ShowController::Destroy();
        AnimFixture::TearDown();
    }

    // One frame of the stage's own drawing.
    void DrawStage(int frames = 1)
    {
        // Each frame is wrapped in BeginDraw and EndDraw with the stage's Draw between; a failed
        // BeginDraw ends the helper through ASSERT_TRUE, so no later frame is drawn.
        TRenderer* renderer = TRenderer::Get();
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(renderer->BeginDraw(false));
            mStage->Draw();
            renderer->EndDraw(false);
        }
    }

    // The camera record belongs to the scene set singleton, so every test reads and writes the
    // same record the stage turns.
    static KScene::CameraRecord& Camera() { return KScene::KSceneSet::Instance()->GetCamera(); }

    KDemo* mStage = nullptr;
};

TEST_F(StageWindowTest, MakingTheStageRegistersItStartsTheShowAndResetsTheCamera)
{
    ShowController* show = ShowController::Instance();
    EXPECT_EQ(show->GetStage(), mStage);
    EXPECT_GE(KEvent::EventManager::Instance()->GetCount(), 1u) << "no advance event queued";
    // 6.07 and 0.715 are the yaw and field of view the test expects right after a stage is made.
    EXPECT_FLOAT_EQ(Camera().yaw, 6.07f);
    EXPECT_FLOAT_EQ(Camera().fov, 0.715f);
    EXPECT_TRUE(mStage->IsKindOf(KDemo::TypeId()));
    EXPECT_TRUE(mStage->IsKindOf(TWindow::TypeId()));
    EXPECT_STREQ(mStage->GetClassName(), "KDemo");

    // Gone, the stage is no longer the controller's: a later drop-out
    // must not reach it.
    delete mStage;
    mStage = nullptr;
    EXPECT_EQ(show->GetStage(), nullptr);
    // Calling DropOut after the delete checks that the controller no longer calls into the freed
    // stage.
    show->DropOut();
}

TEST_F(StageWindowTest, WithNoShowRegisteredTheStageStartsNothingAndHidesTheMenuButton)
{
    delete mStage;
    mStage = nullptr;
    // The controller is destroyed before the new stage is made, so the stage finds no show to
    // register with.
    ShowController::Destroy();
    ASSERT_EQ(KScene::GetStageShow(), nullptr);
    const size_t pending = KEvent::EventManager::Instance()->GetCount();
    mStage = new KDemo();
    mStage->SetSize(kScreenWidth, kScreenHeight);
    EXPECT_EQ(KEvent::EventManager::Instance()->GetCount(), pending) << "no advance without a show";
    EXPECT_EQ(ShowController::Existing(), nullptr) << "the stage makes no show";

    auto* button = new TWindow();
    button->SetName(TString("btn_mainmenu"));
    button->SetFlags(kWindowShown);
    mStage->AddChild(button, true);
    DrawStage();
    // The button was shown before the draw; with no show record to follow, the stage's draw hides
    // it.
    EXPECT_FALSE(button->HasFlags(kWindowShown));
}

// Within 100 pixels of either edge the speed is 0.00015 per pixel into that band, positive on the
// left and negative on the right: x = 799 is 99 pixels in, giving 0.01485, and x = -20 is 120
// pixels in, giving 0.018; from 100 to 700 it is zero.
TEST_F(StageWindowTest, ThePointerNearAnEdgeSetsTheOrbitSpeed)
{
    const struct {
        int32_t x;
        float speed;
    } cases[] = {
        {0, 0.015f}, {99, 0.00015f}, {100, 0.0f}, {400, 0.0f},
        {700, 0.0f}, {701, -0.00015f}, {799, -0.01485f}, {-20, 0.018f},
    };
    for (const auto& c : cases) {
        // OnMouseMove returns false in every case, so the move is never reported as handled.
        EXPECT_FALSE(mStage->OnMouseMove(TPoint{c.x, 300}));
        EXPECT_NEAR(mStage->GetOrbitSpeed(), c.speed, 1e-7f) << "x = " << c.x;
    }
}

TEST_F(StageWindowTest, HeldAtAnEdgeTheYawTurnsUpToItsLimitAndStays)
{
    mStage->OnMouseMove(TPoint{0, 300});
    DrawStage();
    // One frame at x = 0 adds that position's speed, 0.015, to the starting yaw.
    EXPECT_NEAR(Camera().yaw, 6.07f + 0.015f, 1e-5f);
    DrawStage(10);
    EXPECT_FLOAT_EQ(Camera().yaw, KDemo::kYawMax);

    mStage->OnMouseMove(TPoint{799, 300});
    DrawStage(200);
    EXPECT_FLOAT_EQ(Camera().yaw, KDemo::kYawMin);
    // 1 + 10 + 200 frames were drawn in this test.
    EXPECT_EQ(mStage->GetFrameCount(), 211);
}

TEST_F(StageWindowTest, ACameraMoveTurnsTheOrbitOffUntilTheCameraIsBackAndIdle)
{
    KScene::CameraAnimator* animator = KScene::CameraAnimator::Instance();
    mStage->OnMouseMove(TPoint{0, 300});
    KScene::CameraRecord away = KScene::kDefaultShot;
    away.yaw = 0.1f;
    // The move goes to a shot whose yaw, 0.1, the test expects to stay outside the clamped range
    // while the animator is in charge.
    animator->MoveTo(Camera(), away, 0);
    DrawStage(3);
    EXPECT_NEAR(Camera().yaw, 0.1f, 1e-5f) << "the move's yaw is kept outside the limits";
    EXPECT_EQ(mStage->GetOrbitSpeed(), 0.0f) << "the move ended the orbit";

    // Return sends the camera back; one frame later the animator is no longer active.
    animator->Return(0);
    DrawStage();
    EXPECT_FALSE(animator->IsActive());
    // With the animator idle, a yaw set by hand outside the limits is clamped on the next draw.
    Camera().yaw = 0.5f;
    DrawStage();
    EXPECT_FLOAT_EQ(Camera().yaw, KDemo::kYawMin) << "idle again: clamped";
    const float yaw = Camera().yaw;
    DrawStage(5);
    EXPECT_FLOAT_EQ(Camera().yaw, yaw) << "no orbit until the pointer moves again";
    // Only a new pointer move restarts the orbit, at the same 0.015 per frame for x = 0.
    mStage->OnMouseMove(TPoint{0, 300});
    DrawStage();
    EXPECT_NEAR(Camera().yaw, yaw + 0.015f, 1e-5f);
}

TEST_F(StageWindowTest, ThePointerGoingOnToAnotherWindowStopsTheOrbit)
{
    // The stage fills a dialog; an answer button lies away from the edges.
    TModalWindow* dialog = PushDialog("show", 0, 0, 800, 600);
    dialog->AddChild(mStage, true);
    // The probe takes mouse moves, so a pointer over it makes the probe, not the stage, the hover
    // window.
    auto* answer = uitest::Place(mStage, new uitest::Probe("answer", uitest::kTakeMove), 300, 400, 200, 60);
    const float start = Camera().yaw;

    // Events go through the manager rather than straight to OnMouseMove, so hover changes reach
    // the stage as they would in play.
    mManager->HandleEvent(uitest::Ev(kEventMouseMove, 10, 300));
    EXPECT_GT(mStage->GetOrbitSpeed(), 0.0f);
    DrawStage();
    EXPECT_GT(Camera().yaw, start) << "at the edge the camera turns";

    mManager->HandleEvent(uitest::Ev(kEventMouseMove, 400, 420));
    ASSERT_EQ(mManager->GetHoverWindow(), answer);
    const float yaw = Camera().yaw;
    DrawStage(20);
    EXPECT_FLOAT_EQ(Camera().yaw, yaw) << "on the button the camera stays";
    EXPECT_EQ(mStage->GetOrbitSpeed(), 0.0f);

    // A pointer held at the edge keeps turning it.
    mManager->HandleEvent(uitest::Ev(kEventMouseMove, 790, 300));
    DrawStage(3);
    // x = 790 is 90 pixels into the right band: 90 × 0.00015 = 0.0135 per frame, so three frames
    // lower the yaw by 0.0405.
    EXPECT_NEAR(Camera().yaw, yaw - 3 * 0.0135f, 1e-5f);
    // The stage is removed from the dialog before the fixture deletes it.
    dialog->RemoveChild(mStage);
}

// The button sits under a holder window, so the stage must find it below its direct children.
TEST_F(StageWindowTest, TheMainMenuButtonFollowsTheRecordEveryFrame)
{
    auto* button = new TWindow();
    button->SetName(TString("btn_mainmenu"));
    auto* holder = new TWindow();
    holder->AddChild(button, true);
    mStage->AddChild(holder, true);
    GameRecord& record = ShowController::Instance()->GetRecord();

    record.mainMenuButtonShown = false;
    DrawStage();
    EXPECT_FALSE(button->HasFlags(kWindowShown));
    button->SetFlags(kWindowShown);
    DrawStage();
    EXPECT_FALSE(button->HasFlags(kWindowShown)) << "a script's change lasts one frame";

    record.mainMenuButtonShown = true;
    DrawStage();
    EXPECT_TRUE(button->HasFlags(kWindowShown));
}

TEST_F(StageWindowTest, QuestionWindowsGoOnTheStageAndDropOutHidesThem)
{
    ShowController* show = ShowController::Instance();
    // A null question window adds no child to the stage.
    mStage->ShowQuestionWindow(nullptr);
    EXPECT_TRUE(mStage->GetChildren().empty());

    auto* question = new TWindow();
    show->ShowQuestionWindow(question);
    ASSERT_EQ(mStage->GetQuestionWindow(), question);
    EXPECT_EQ(question->GetParent(), mStage);
    // DropOut through the controller hides the question window the stage holds.
    show->DropOut();
    EXPECT_FALSE(question->HasFlags(kWindowShown));

    mStage->ClearQuestionWindow(question);
    EXPECT_EQ(mStage->GetQuestionWindow(), nullptr);
    // A question window deleted by its own close is not handed out again.
    auto* second = new TWindow();
    mStage->ShowQuestionWindow(second);
    // Deleting the window after handing it to the stage clears the stage's pointer to it.
    delete second;
    EXPECT_EQ(mStage->GetQuestionWindow(), nullptr);
}

TEST_F(StageWindowTest, TheStageLetsGoOfTheConfettiOnceEveryPieceHasFallen)
{
    std::shared_ptr<ConfettiCanon> canon = ConfettiCanon::Create(3);
    std::weak_ptr<ConfettiCanon> watch = canon;
    // Confetti() returns a reference, so the stage's stored canon is assigned directly.
    mStage->Confetti() = canon;
    canon->Start();
    // With respawn stopped, Tick returns false once every piece has fallen, which ends the loop
    // below.
    canon->StopRespawn();
    DrawStage();
    EXPECT_TRUE(mStage->Confetti()) << "still falling";
    while (canon->Tick()) {
    }
    // After this reset the stage holds the only reference, and the next draw lets it go.
    canon.reset();
    DrawStage();
    EXPECT_FALSE(mStage->Confetti());

    // A later start stores a new canon.
    std::shared_ptr<KEvent::ConfettiControl> next = ConfettiCanon::Create(1);
    mStage->Confetti() = next;
    DrawStage();
    EXPECT_EQ(mStage->Confetti(), next);
}

// The cast and the subtitles reach the stage through what they register.
class RecordingCast : public KScene::StageCast, public KScene::SubtitleHost {
public:
    // Counts draws and records whether the renderer was in its 3D pass when the stage called it.
    void Draw(TRenderer* renderer) override
    {
        ++draws;
        inPass = renderer && renderer->IsIn3d();
    }
    void SetSubtitleParent(TWindow* window) override { parent = window; }
    TWindow* GetSubtitleParent() const override { return parent; }
    int draws = 0;
    bool inPass = false;
    TWindow* parent = nullptr;
};

TEST_F(StageWindowTest, TheCastIsDrawnInTheThreeDPassAndSubtitlesGoUnderTheStage)
{
    RecordingCast cast;
    KScene::SetStageCast(&cast);
    KScene::SetSubtitleHost(&cast);
    // PostInit is where the stage hands itself to the subtitle host as the parent.
    mStage->PostInit(TValueStyle());
    EXPECT_EQ(cast.parent, mStage);
    DrawStage(2);
    EXPECT_EQ(cast.draws, 2);
    EXPECT_TRUE(cast.inPass);
    // Deleting the stage that holds the subtitles clears the host's parent.
    delete mStage;
    mStage = nullptr;
    EXPECT_EQ(cast.parent, nullptr);

    // A stage going after another took the subtitles leaves them there.
    TWindow other;
    cast.parent = &other;
    // This stage never runs PostInit, so when it is deleted the host's parent is some other
    // window.
    mStage = new KDemo();
    delete mStage;
    mStage = nullptr;
    EXPECT_EQ(cast.parent, &other);
    // The registrations are cleared so no later test reaches this stack-allocated cast.
    KScene::SetStageCast(nullptr);
    KScene::SetSubtitleHost(nullptr);
}

} // namespace
