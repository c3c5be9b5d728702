/*
 * Reads a binary .x file held in memory as little-endian 16-bit token words and their payloads,
 * through one cursor that every read moves forward. Each length and count is checked against the
 * bytes left. A problem is logged once through Complain, and Fail or a truncated list moves the
 * cursor to the end, after which PeekToken gives kTokEnd and reads give nothing. FindUnsupported
 * walks the whole buffer without the cursor, so it can run before any read; Refuse then ends the
 * stream and silences later complaints.
 */
#include "game/stage/model/XTokenStream.h"

#include <cstring>
#include <utility>

#include "platform/Log.h"

namespace KScene {

XTokenStream::XTokenStream(std::vector<uint8_t> bytes, const TString& fileName)
    : mBytes(std::move(bytes)), mFileName(fileName)
{
}

void XTokenStream::Complain(const char* what)
{
    // The flag is shared with Refuse, so nothing is logged after a refusal.
    if (mComplained)
        return;
    mComplained = true;
    WriteLog("Model %s: %s at byte %zu; read as far as it goes", mFileName.c_str(), what, mPos);
}

void XTokenStream::Fail(const char* what)
{
    Complain(what);
    // With the cursor at the size, BytesLeft is zero and every later read stops at once.
    mPos = mBytes.size();
}

namespace {

constexpr size_t kHeaderSize = 16;

// The size of a token after its word, or -1 for a word that is no token of
// the binary encoding or a token that runs past the end.
int64_t TokenBodySize(int32_t word, const uint8_t* p, size_t left)
{
    auto u32 = [p](size_t at) {
        return uint64_t(p[at]) | uint64_t(p[at + 1]) << 8 | uint64_t(p[at + 2]) << 16 | uint64_t(p[at + 3]) << 24;
    };
    uint64_t size = 0;
    switch (word) {
    case kTokName:
    case kTokString:
        // A name or string is a 32-bit length and that many bytes: a length of 5 gives a body of
        // 9.
        size = left < 4 ? UINT64_MAX : 4 + u32(0);
        break;
    case kTokInteger:
        size = 4;
        break;
    case kTokGuid:
        size = 16;
        break;
    case kTokIntList:
    case kTokFloatList:
        // A list is a 32-bit count and 4 bytes per value: a count of 3 gives 16, and the 64-bit
        // sum cannot wrap.
        size = left < 4 ? UINT64_MAX : 4 + 4 * u32(0);
        break;
    default:
        // Braces, brackets, separators, "template" and the type keywords.
        if ((word >= 10 && word <= 20) || (word >= 31 && word <= 53))
            return 0;
        return -1;
    }
    return size > left ? -1 : int64_t(size);
}

} // namespace

const char* XTokenStream::FindUnsupported() const
{
    if (mBytes.size() < kHeaderSize || memcmp(mBytes.data(), "xof ", 4) != 0)
        return "header (not a .x file)";
    const char* format = reinterpret_cast<const char*>(mBytes.data()) + 8;
    if (memcmp(format, "txt ", 4) == 0)
        return "text format";
    if (memcmp(format, "tzip", 4) == 0 || memcmp(format, "bzip", 4) == 0)
        return "compressed format";
    if (memcmp(format, "bin ", 4) != 0)
        return "format";
    if (memcmp(format + 4, "0032", 4) != 0)
        return "float size (only 32-bit floats are read)";
    size_t at = kHeaderSize;
    while (mBytes.size() - at >= 2) {
        // Sign extension through int16_t makes words of 0x8000 and above negative, which
        // TokenBodySize rejects.
        const int32_t word = int16_t(uint16_t(mBytes[at] | (mBytes[at + 1] << 8)));
        if (word == kTokTemplate)
            return "template definitions";
        at += 2;
        const int64_t body = TokenBodySize(word, mBytes.data() + at, mBytes.size() - at);
        // An unknown word or an overrunning body ends the walk, and the file passes as far as it
        // was walked.
        if (body < 0)
            break;
        at += size_t(body);
    }
    return nullptr;
}

void XTokenStream::Refuse(const char* what)
{
    WriteLog("Model %s: refused: unsupported %s; the model is not drawn", mFileName.c_str(), what);
    mRefused = true;
    mComplained = true; // what follows the refusal is not reported
    mPos = mBytes.size();
}

bool XTokenStream::ExpectToken(int32_t word)
{
    // The word is consumed even when it differs, so a false result has already moved the cursor
    // two bytes; at the end nothing moves.
    const int32_t got = PeekToken();
    if (got != kTokEnd)
        mPos += 2;
    if (got == word)
        return true;
    if (got == kTokEnd)
        Complain("the file ends early");
    else
        Complain("an unexpected token");
    return false;
}

int32_t XTokenStream::PeekToken() const
{
    if (BytesLeft() < 2)
        return kTokEnd;
    return int16_t(uint16_t(mBytes[mPos] | (mBytes[mPos + 1] << 8)));
}

bool XTokenStream::ReadU32(uint32_t& out)
{
    if (BytesLeft() < 4) {
        Fail("the file ends inside a token");
        return false;
    }
    const uint8_t* p = mBytes.data() + mPos;
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    mPos += 4;
    return true;
}

TString XTokenStream::ReadName()
{
    uint32_t length = 0;
    if (!ReadU32(length))
        return TString();
    if (length > BytesLeft()) {
        Fail("a name longer than the file");
        return TString();
    }
    const char* start = reinterpret_cast<const char*>(mBytes.data() + mPos);
    mPos += length;
    // The cursor passes all the length bytes while the text stops at the first zero: the 4 bytes
    // a, b, 0, c give "ab".
    const void* zero = memchr(start, 0, length);
    const uint32_t kept = zero ? uint32_t(static_cast<const char*>(zero) - start) : length;
    return TString(start, kept);
}

uint32_t XTokenStream::ReadCount(bool& truncated)
{
    uint32_t count = 0;
    if (!ReadU32(count))
        return 0;
    // Counts of 0 and of 0x80000000 or more read as signed values below 1 and give an empty list.
    if (int32_t(count) < 1)
        return 0;
    // Dividing keeps the check from overflowing: with 10 bytes left, a count of 3 gives 2 values
    // and sets truncated.
    if (count > BytesLeft() / 4) {
        const uint32_t left = uint32_t(BytesLeft() / 4);
        Complain("a list longer than the file");
        truncated = true;
        return left;
    }
    return count;
}

std::vector<int32_t> XTokenStream::ReadIntList()
{
    bool truncated = false;
    const uint32_t count = ReadCount(truncated);
    std::vector<int32_t> values(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = mBytes.data() + mPos + size_t(i) * 4;
        values[i] = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    mPos += size_t(count) * 4;
    if (truncated)
        mPos = mBytes.size();
    return values;
}

std::vector<float> XTokenStream::ReadFloatList()
{
    bool truncated = false;
    const uint32_t count = ReadCount(truncated);
    std::vector<float> values(count);
    if (count)
        memcpy(values.data(), mBytes.data() + mPos, size_t(count) * 4);
    mPos += size_t(count) * 4;
    if (truncated)
        mPos = mBytes.size();
    return values;
}

void XTokenStream::SeekToName(const char* text)
{
    const size_t length = strlen(text);
    size_t matched = 0;
    while (mPos < mBytes.size() && matched < length) {
        const char c = char(mBytes[mPos++]);
        matched = (c == text[matched]) ? matched + 1 : 0;
    }
    if (matched < length || length == 0)
        return;
    if (mPos < length + 6) {
        Fail("a name token cut at the start of the file");
        return;
    }
    // The cursor stands after the match; going back the text's length plus 6 also passes the
    // 4-byte length and the 2-byte word. For "Frame" in bytes 100 to 104, the cursor goes from 105
    // to 94.
    mPos -= length + 6;
}

std::vector<TVec3> ToVec3List(const std::vector<float>& floats)
{
    std::vector<TVec3> out;
    out.reserve(floats.size() / 3);
    for (size_t i = 0; i + 2 < floats.size(); i += 3)
        out.emplace_back(floats[i], floats[i + 1], floats[i + 2]);
    return out;
}

TMat4 ToMatrix(const std::vector<float>& floats, size_t first)
{
    TMat4 m;
    for (size_t k = 0; k < 16 && first + k < floats.size(); ++k)
        m.m[k] = floats[first + k];
    return m;
}

} // namespace KScene
