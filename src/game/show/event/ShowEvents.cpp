/*
 * Three instant show events, each doing its work in Start and finishing in the same call. Advance
 * Script runs one show step through the show link, or logs when no show is running. Update
 * Mainscreens shows the question if one was given, else the text. Reset Model Positions poses the
 * characters and places the host through the cast link. Without a link, the two latter events just
 * finish.
 */
#include "game/show/event/ShowEvents.h"

#include "game/base/event/ShowLinks.h"
#include "platform/Log.h"

namespace KEvent {

eAdvanceScript::eAdvanceScript()
{
    SetName("Advance Script");
}

void eAdvanceScript::Start()
{
    Event::Start();
    if (ShowLink* show = GetShowLink())
        show->ShowStep();
    else
        WriteLog("Advance Script: no show running");
    Finish();
}

std::shared_ptr<eAdvanceScript> MakeAdvanceScript()
{
    return Create<eAdvanceScript>();
}

eUpdateMainScreens::eUpdateMainScreens(const TString& text) : mText(text)
{
    SetName("e Update Mainscreens");
}

eUpdateMainScreens::eUpdateMainScreens(QuestionView* question) : mQuestion(question)
{
    SetName("e Update Mainscreens");
}

void eUpdateMainScreens::Start()
{
    if (ShowLink* show = GetShowLink()) {
        if (mQuestion)
            show->ShowQuestionOnMainScreens(mQuestion);
        else
            show->ShowChalkboardText(mText);
    }
    Event::Start();
    Finish();
}

std::shared_ptr<eUpdateMainScreens> MakeUpdateMainScreens(const TString& text)
{
    return Create<eUpdateMainScreens>(text);
}

std::shared_ptr<eUpdateMainScreens> MakeUpdateMainScreens(QuestionView* question)
{
    return Create<eUpdateMainScreens>(question);
}

eResetModelPos::eResetModelPos()
{
    SetName("eResetModelPositions");
}

void eResetModelPos::Start()
{
    if (CastLink* cast = GetCastLink()) {
        // The chains these return run by themselves.
        cast->PlayKidsAnim(-1, "Stand");
        for (int32_t i = 0; i < 5; ++i)
            cast->PlayKidsAnim(i, "Sit");
        const int32_t played = cast->CountPlayed();
        // Only while 2 to 9 questions have been played is the place random; for example, word 7
        // gives 7 % 3 + 1 = 2. Otherwise the place is 1.
        const int32_t position = played >= 2 && played <= 9 ? int32_t(cast->NextRandomWord() % 3) + 1 : 1;
        cast->SetHostPosition(position);
        cast->PlayHostStand();
    }
    Event::Start();
    Finish();
}

std::shared_ptr<eResetModelPos> MakeResetModelPos()
{
    return Create<eResetModelPos>();
}

} // namespace KEvent
