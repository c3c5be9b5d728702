/*
 * Falling confetti. Each ConfettiParticle is a two-sided square with a position, Euler angles and
 * a spin, moved in fixed time steps. ConfettiCanon owns the pieces. Start hangs a ConfettiTask on
 * the top modal window; the task calls Tick on each timer period, moving every piece, dropping
 * those below the floor and, while emitting, replacing them with new random pieces. Draw
 * transforms every piece's vertices on the CPU into batches and draws them as indexed triangle
 * lists. The canon keeps a weak pointer to itself and a plain pointer to its task, which the task
 * clears when it is destroyed.
 */
#include "game/stage/effects/Confetti.h"

#include <cmath>

#include "game/base/MTRandom.h"
#include "game/stage/effects/HslColor.h"
#include "platform/Log.h"
#include "render/Renderer.h"
#include "ui/ModalWindow.h"
#include "ui/WindowManager.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kStepSeconds = 0.033f;
constexpr float kPieceScale = 0.06f;
// Glide along the face's normal (2.0 * 0.8) and fall, per second.
constexpr float kGlide = 1.6f;
constexpr float kFall = 2.0f;
// A piece whose height goes below this is dropped by Tick.
constexpr float kFloor = -1.0f;

float Random(float lo, float hi)
{
    return MTRandom::Instance()->RandomFloat(lo, hi);
}

// Three draws in order (x, then y, then z).
TVec3 RandomVec(float lo, float hi)
{
    const float x = Random(lo, hi);
    const float y = Random(lo, hi);
    const float z = Random(lo, hi);
    return TVec3(x, y, z);
}

} // namespace

// Two triangles per face; the second face is wound the opposite way from the first, so the two
// faces point to opposite sides.
const uint16_t ConfettiParticle::kIndexList[kIndices] = {0, 2, 1, 2, 0, 3, 4, 5, 6, 4, 6, 7};

ConfettiParticle::ConfettiParticle(const TColorValue& colour)
    : mColour(colour)
{
    BuildQuad();
    const float x = Random(-10.0f, 10.0f);
    // Pieces start above the floor, spread widest along x and least along z.
    const float y = Random(11.0f, 21.0f);
    const float z = Random(-3.0f, 3.0f);
    mPosition = TVec3(x, y, z);
    mAngles = RandomVec(0.0f, 6.28f);
    // A random unit axis, turned from x by three random angles.
    const float rate = Random(0.0f, 12.566371f);
    const TVec3 turn = RandomVec(0.0f, 6.28f);
    TMat4 m;
    m.RotateYawPitchRoll(turn.x, turn.y, turn.z);
    const TVec4 axis = TVec4(1.0f, 0.0f, 0.0f, 0.0f) * m;
    mSpin = TVec3(axis.x * rate, axis.y * rate, axis.z * rate);
}

ConfettiParticle::ConfettiParticle(const TColorValue& colour, TVec3 position, TVec3 angles, TVec3 spin)
    : mAngles(angles), mSpin(spin), mPosition(position), mColour(colour)
{
    BuildQuad();
}

// Vertices 0-3 and 4-7 are the same four corners of a square of
// half-diagonal 1 in the piece's x-z plane.
void ConfettiParticle::BuildQuad()
{
    const float front[4] = {mColour.r, mColour.g, mColour.b, mColour.a};
    const float back[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    for (uint32_t k = 0; k < kVertices; ++k) {
        TLitVertex& v = mVertices[k];
        // Example: k = 0..3 gives the corners (0,0,1), (1,0,0), (0,0,-1), (-1,0,0); k = 4..7
        // repeats them, since sine and cosine have period 2π.
        const float angle = float(k) * kPi / 2.0f;
        v.x = std::sin(angle);
        v.y = 0.0f;
        v.z = std::cos(angle);
        v.reserved = 0;
        // The first four vertices take the piece colour and the last four take a light grey.
        v.diffuse = TColor(k < 4 ? front : back);
        v.specular = TColor(0, 0, 0, 255);
        v.u = float(k % 2);
        v.v = float(k / 2);
    }
}

bool ConfettiParticle::Step(float dt)
{
    const TVec3 normal(-std::sin(mAngles.z) * std::cos(mAngles.x), std::cos(mAngles.z) * std::cos(mAngles.x),
                       std::sin(mAngles.x));
    // Gliding is scaled by the normal's upward part, so a flat piece drifts most and an edge-on
    // one just falls. Example: dt 0.033 with normal (0,1,0) gives move.y = 0.0528 - 0.066 =
    // -0.0132.
    TVec3 move = (kGlide * dt * normal.y) * normal;
    move.y -= kFall * dt;
    mPosition += move;
    mAngles += mSpin * dt;
    return !(mPosition.y < kFloor);
}

TMat4 ConfettiParticle::WorldMatrix() const
{
    TMat4 world;
    // Scale, then rotation, then translation, so the square is shrunk and turned about its own
    // centre before it is placed.
    world.Scale(kPieceScale, kPieceScale, kPieceScale);
    world.RotateYawPitchRoll(mAngles.y, mAngles.x, mAngles.z);
    world.Translate(mPosition);
    return world;
}

void ConfettiParticle::AppendPlaced(std::vector<TLitVertex>& vertices, std::vector<uint16_t>& indices) const
{
    const TMat4 world = WorldMatrix();
    // Indices are offset from the batch's current size; Draw flushes before a batch can pass
    // kBatchVertices.
    const uint16_t first = uint16_t(vertices.size());
    for (const TLitVertex& vertex : mVertices) {
        TLitVertex placed = vertex;
        const TVec3 at = TransformPoint(TVec3(vertex.x, vertex.y, vertex.z), world);
        placed.x = at.x;
        placed.y = at.y;
        placed.z = at.z;
        vertices.push_back(placed);
    }
    for (uint16_t index : kIndexList)
        indices.push_back(uint16_t(first + index));
}

std::shared_ptr<ConfettiCanon> ConfettiCanon::Create(uint16_t count)
{
    std::shared_ptr<ConfettiCanon> canon(new ConfettiCanon(count));
    // The weak self pointer lets Start hand the task a shared pointer without the canon owning
    // itself.
    canon->mSelf = canon;
    return canon;
}

ConfettiCanon::ConfettiCanon(uint16_t count)
{
    mPieces.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
        mPieces.push_back(std::make_unique<ConfettiParticle>(RandomHue()));
}

ConfettiCanon::~ConfettiCanon() = default;

void ConfettiCanon::Start()
{
    mRunning = true;
    // A repeat Start only sets the running flag; one task per canon.
    if (mTask)
        return;
    // The task is made only now: made earlier, its hold on the canon would
    // keep a canon that is never started alive for ever.
    std::shared_ptr<ConfettiCanon> self = mSelf.lock();
    TWindowManager* windows = GetWindowManager();
    TModalWindow* top = windows ? windows->GetTopModal() : nullptr;
    if (!self || !top) {
        WriteLog("ConfettiCanon: no window to run in; the confetti stands still");
        return;
    }
    auto* task = new ConfettiTask(std::move(self));
    task->SetTimer(kStepMs, true, true, false);
    top->AddTask(task);
}

void ConfettiCanon::StopRespawn()
{
    mEmitting = false;
}

bool ConfettiCanon::Tick()
{
    // Tick reports whether any piece is alive or newly respawned; ConfettiTask::Update returns
    // that value.
    mAlive = false;
    for (std::unique_ptr<ConfettiParticle>& piece : mPieces) {
        if (!piece)
            continue;
        if (piece->Step(kStepSeconds)) {
            mAlive = true;
            continue;
        }
        // The slot stays as an empty entry, so GetPiece indices keep their meaning; once emission
        // stops, emptied slots stay empty.
        piece.reset();
        if (mEmitting) {
            piece = std::make_unique<ConfettiParticle>(RandomHue());
            mAlive = true;
        }
    }
    return mAlive;
}

void ConfettiCanon::Draw(TRenderer* renderer)
{
    // A canon that is not running draws nothing, even while its task may still tick it.
    if (!mRunning || !renderer)
        return;
    renderer->SetTexture(TTextureRef());
    // Vertices are already in world space, so the world transform is identity and the draw is
    // untextured.
    renderer->SetWorldTransform(TMat4());
    mBatch.clear();
    mBatchIndices.clear();
    auto flush = [&] {
        if (mBatch.empty())
            return;
        const TVertexList list(kVertexLit, mBatch.data(), uint32_t(mBatch.size()));
        renderer->DrawIndexedVertices(kPrimitiveTriangleList, list, mBatchIndices.data(),
                                      uint32_t(mBatchIndices.size()));
        mBatch.clear();
        mBatchIndices.clear();
    };
    for (const std::unique_ptr<ConfettiParticle>& piece : mPieces) {
        if (!piece)
            continue;
        // Flushes before a piece's eight vertices would push the batch past its limit.
        if (mBatch.size() + ConfettiParticle::kVertices > kBatchVertices)
            flush();
        piece->AppendPlaced(mBatch, mBatchIndices);
    }
    flush();
}

const ConfettiParticle* ConfettiCanon::GetPiece(uint16_t index) const
{
    // Both out-of-range indices and dropped pieces give null.
    return index < mPieces.size() ? mPieces[index].get() : nullptr;
}

ConfettiTask::ConfettiTask(std::shared_ptr<ConfettiCanon> canon) : TAnimTask(nullptr), mCanon(std::move(canon))
{
    // The task's shared pointer keeps the canon alive for as long as the task lives.
    if (mCanon)
        mCanon->mTask = this;
}

ConfettiTask::~ConfettiTask()
{
    // Cleared only if the canon still points at this task, so a newer task's pointer is left in
    // place.
    if (mCanon && mCanon->mTask == this)
        mCanon->mTask = nullptr;
}

bool ConfettiTask::Update()
{
    return mCanon ? mCanon->Tick() : false;
}
