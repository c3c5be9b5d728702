/*
 * Builds one classmate from a roster element, reading its per-subject aptitudes and its model with
 * animations, then puts it in its start state. It answers a question with a random draw weighted
 * by the question's grade and its aptitude, and caches that result per question so that repeated
 * asks agree. It plays animations under a priority rule and gives a random thinking time.
 * ResetForShow clears the per-show state between shows.
 */
#include "game/show/cast/KChild.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "game/base/MTRandom.h"
#include "game/show/ShowController.h"
#include "game/base/event/CoreEvents.h"
#include "game/show/question/Question.h"
#include "game/stage/model/KAnimSet.h"
#include "game/stage/model/XElem.h"
#include "platform/Log.h"
#include "platform/XmlNode.h"

namespace Quillory {

namespace {

TString Lower(const TString& text)
{
    TString lower = text;
    lower.ToLower();
    return lower;
}

TString Attribute(const TXmlNode& node, const char* name)
{
    TString value;
    node.GetAttribute(value, TString(name));
    return value;
}

} // namespace

// Text that is not a number, and NaN, give 0 with a log; empty or blank text gives 0 silently.
// Values outside kMinAptitude..kMaxAptitude are clamped and logged, so "1e999" becomes
// kMaxAptitude.
float ParseAptitude(const TString& text, const TString& who, const TString& subject)
{
    const char* p = text.c_str();
    const char* end = p + strlen(p);
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
        ++p;
    // std::from_chars rejects a leading '+', so a single one is stepped over. "+-" keeps the '+',
    // so that text fails as a number instead of reading as negative.
    if (p < end && *p == '+' && p + 1 < end && p[1] != '-')
        ++p;
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(p, end, value);
    if (read.ptr == p) {
        if (p != end)
            WriteLog("Classmates: %s, subject \"%s\": aptitude \"%s\" is not a number; 0 used", who.c_str(),
                     subject.c_str(), text.c_str());
        return 0.0f;
    }
    // On out-of-range input from_chars leaves value untouched, so it is set from the exponent's
    // sign and the number's sign: "1e-999" gives 0 and "-1e999" gives -HUGE_VAL, which the range
    // check then clamps.
    if (read.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: held by its sign below, or 0.
        const char* exponent = std::find_if(p, read.ptr, [](char c) { return c == 'e' || c == 'E'; });
        const bool tiny = exponent + 1 < read.ptr && exponent[1] == '-';
        value = tiny ? 0.0 : (*p == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    // This must come before the range check, because comparisons with NaN are false and would let
    // it through.
    if (std::isnan(value)) {
        WriteLog("Classmates: %s, subject \"%s\": aptitude \"%s\" is not a number; 0 used", who.c_str(),
                 subject.c_str(), text.c_str());
        return 0.0f;
    }
    if (value < KChild::kMinAptitude || value > KChild::kMaxAptitude) {
        const float held = value < KChild::kMinAptitude ? KChild::kMinAptitude : KChild::kMaxAptitude;
        WriteLog("Classmates: %s, subject \"%s\": aptitude \"%s\" is out of range; %g used", who.c_str(),
                 subject.c_str(), text.c_str(), double(held));
        return held;
    }
    return float(value);
}

// mName is set before the children are read, so ReadSubject's logs can name the character; the
// subject and model children may come in any order.
KChild::KChild(TXmlNode& element) : mName(Attribute(element, "name"))
{
    TString name;
    TXmlNode* child = nullptr;
    element.BeginChildren();
    while (element.NextChild(name, child)) {
        if (name == "subject")
            ReadSubject(*child);
        else if (name == "model")
            ReadModel(*child);
    }
    // This qualified call is not dispatched virtually; it sets the pose to mInitAnim once the
    // model is loaded.
    KChild::ResetForShow();
}

KChild::KChild(const TString& name, const TString& initAnim) : mName(name), mInitAnim(initAnim) {}

KChild::~KChild() = default;

void KChild::ReadSubject(TXmlNode& subject)
{
    // The subject name is lower-cased here and again in GetAptitude, so lookups ignore case; a
    // repeated subject overwrites the earlier one.
    const TString name = Lower(Attribute(subject, "name"));
    mAptitudes[name] = ParseAptitude(Attribute(subject, "aptitude"), mName, name);
}

void KChild::ReadModel(TXmlNode& model)
{
    mInitAnim = Attribute(model, "initAnim");
    LoadModel(Attribute(model, "file"), Attribute(model, "anim"));
}

void KChild::LoadModel(const TString& xFile, const TString& animFile)
{
    mModel.LoadX(xFile);
    mMeshFrame = mModel.GetFirstMeshFrame();
    // The old animation set is dropped before the mesh check, so a model without a mesh leaves no
    // animation set behind.
    mAnimSet.reset();
    if (!mMeshFrame) {
        WriteLog("Classmates: %s: the model %s has no mesh; the character is not drawn", mName.c_str(),
                 xFile.c_str());
        return;
    }
    // The model files leave the ambient colour at 0.
    mMeshFrame->GetMaterial().ambient = TColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    mAnimSet = KScene::KAnimSet::Create(mMeshFrame, animFile);
    mAnimSet->SetPose(mInitAnim);
}

std::shared_ptr<KEvent::Event> KChild::PlayAnim(const TString& name, int32_t priority)
{
    if (!mMeshFrame || !mAnimSet)
        return KEvent::MakeDummy();
    // A larger priority number cannot interrupt an unfinished animation. For example, with one
    // running at 0, a request at 1 gets a dummy, while a request at 0 skips it and takes its
    // place.
    if (mCurrentAnim && !mCurrentAnim->IsFinished()) {
        if (priority > mCurrentPriority)
            return KEvent::MakeDummy();
        mCurrentAnim->Skip();
    }
    std::shared_ptr<KEvent::Event> anim = mAnimSet->MakeBoneAnim(name);
    mCurrentAnim = anim;
    mCurrentPriority = priority;
    return anim;
}

float KChild::GetAptitude(const TString& subject) const
{
    auto found = mAptitudes.find(Lower(subject));
    // A stored 0, which is also what ParseAptitude gives for bad text, falls back to
    // kDefaultAptitude.
    if (found == mAptitudes.end() || found->second == 0.0f)
        return kDefaultAptitude;
    return found->second;
}

bool KChild::GetAnswer(const KQuestion::QBase* question, TString& answer)
{
    if (!question)
        return true;
    // The same question pointer returns the first draw, until ResetForShow clears mCachedQuestion.
    if (question == mCachedQuestion) {
        answer = mCachedAnswer;
        return mCachedCorrect;
    }
    mCachedQuestion = question;
    answer = TString();
    const float aptitude = GetAptitude(question->subject);
    // The chance is rounded to a float before it meets the draw: that
    // decides the boundary draws.
    const float chance = float(double(5 - question->grade) * double(0.1f) + double(aptitude));
    const int32_t draw = MTRandom::Instance()->RandomInt(0, 99);
    mCachedCorrect = double(chance) * 100.0 > double(draw);
    // If there are no wrong answers, a wrong draw yields an empty answer.
    mCachedAnswer = mCachedCorrect ? question->GetCorrect() : question->GetWrongAnswer();
    answer = mCachedAnswer;
    return mCachedCorrect;
}

int32_t KChild::GetThinkTime() const
{
    ShowController* show = ShowController::Existing();
    if (!show)
        return 0;
    const KQuestion::QBase* question = show->GetRecord().currentQuestion;
    // Without a current question, the aptitude is looked up for the empty subject.
    const float aptitude = GetAptitude(question ? question->subject : TString());
    // Higher aptitude lowers the upper bound; for example, aptitude 0.5 gives 1 to 3.5 seconds,
    // returned as milliseconds.
    const float top = float(6.0 - double(aptitude) * 5.0);
    const float seconds = MTRandom::Instance()->RandomFloat(1.0f, top);
    return int32_t(double(seconds) * 1000.0);
}

void KChild::ResetForShow()
{
    // The cached answer text is left as it is, but with mCachedQuestion null it is never reused.
    mUsed = false;
    mCachedQuestion = nullptr;
    mCachedCorrect = false;
    mCurrentPriority = kNoPriority;
    if (mAnimSet)
        mAnimSet->SetPose(mInitAnim);
}

void KChild::Draw()
{
    if (mMeshFrame)
        mModel.Draw();
}

} // namespace Quillory
