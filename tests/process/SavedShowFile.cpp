/*
 * Encodes a SavedShowFile as flat little-endian bytes, parses them back and prints the show for
 * test messages. Bytes writes, in order, the help counts, states, flags, right answers, a counted
 * board list with a played flag after each entry, final, current, a counted classmate list and
 * classmate. Read walks the same order through Fields and accepts only input that fills every
 * field exactly. Two shows are equal when their encodings match.
 */
#include "SavedShowFile.h"

namespace {

void PutInt(std::string& bytes, int32_t value)
{
    // Each value is written as four bytes, lowest first; going through uint32_t keeps the
    // two's-complement bits, so -1 gives FF FF FF FF.
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char(uint32_t(value) >> shift & 0xFF);
}

void PutFlag(std::string& bytes, bool value)
{
    bytes += char(value ? 1 : 0);
}

// Reads the fields in order; every read fails once the bytes run out or a
// flag is neither 0 nor 1.
class Fields {
public:
    explicit Fields(const std::string& bytes) : mBytes(bytes) {}
    bool Int(int32_t& value)
    {
        // mAt never passes the string's size, so this subtraction cannot wrap.
        if (mBytes.size() - mAt < 4)
            return false;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= uint32_t(uint8_t(mBytes[mAt++])) << (8 * i);
        value = int32_t(bits);
        return true;
    }
    bool Flag(std::vector<bool>& flags)
    {
        if (mAt >= mBytes.size() || uint8_t(mBytes[mAt]) > 1)
            return false;
        flags.push_back(mBytes[mAt++] == 1);
        return true;
    }
    bool AtEnd() const { return mAt == mBytes.size(); }

private:
    // Only a reference is held, so the string must outlive the Fields, as it does inside Read.
    const std::string& mBytes;
    size_t mAt = 0;
};

} // namespace

std::string SavedShowFile::Bytes() const
{
    std::string bytes;
    for (int32_t value : helps)
        PutInt(bytes, value);
    for (int32_t value : states)
        PutInt(bytes, value);
    for (bool flag : flags)
        PutFlag(bytes, flag);
    PutInt(bytes, rightAnswers);
    PutInt(bytes, int32_t(board.size()));
    for (size_t i = 0; i < board.size(); ++i) {
        PutInt(bytes, board[i]);
        // A board entry past the end of played is written as unplayed.
        PutFlag(bytes, i < played.size() && played[i]);
    }
    PutInt(bytes, final);
    PutInt(bytes, current);
    PutInt(bytes, int32_t(classmatesUsed.size()));
    for (bool used : classmatesUsed)
        PutFlag(bytes, used);
    PutInt(bytes, classmate);
    return bytes;
}

std::optional<SavedShowFile> SavedShowFile::Read(const std::string& bytes)
{
    SavedShowFile show;
    // The default flags are cleared because Flag appends; otherwise the eight flags read would
    // follow the eight defaults.
    show.flags.clear();
    Fields in(bytes);
    bool whole = true;
    for (int32_t& value : show.helps)
        whole = whole && in.Int(value);
    for (int32_t& value : show.states)
        whole = whole && in.Int(value);
    for (int i = 0; whole && i < 8; ++i)
        whole = in.Flag(show.flags);
    int32_t count = 0;
    // A count outside 0..64 rejects the file before any entry is read, which also bounds what a
    // corrupt count can allocate.
    whole = whole && in.Int(show.rightAnswers) && in.Int(count) && count >= 0 && count <= 64;
    for (int32_t i = 0; whole && i < count; ++i) {
        show.board.emplace_back();
        whole = in.Int(show.board.back()) && in.Flag(show.played);
    }
    whole = whole && in.Int(show.final) && in.Int(show.current) && in.Int(count) && count >= 0 && count <= 64;
    for (int32_t i = 0; whole && i < count; ++i)
        whole = in.Flag(show.classmatesUsed);
    // AtEnd rejects trailing bytes.
    whole = whole && in.Int(show.classmate) && in.AtEnd();
    return whole ? std::optional<SavedShowFile>(show) : std::nullopt;
}

bool SavedShowFile::operator==(const SavedShowFile& other) const
{
    // Because equality compares encodings, played entries past board.size() make no difference,
    // and a missing played flag counts the same as false.
    return Bytes() == other.Bytes();
}

std::ostream& operator<<(std::ostream& out, const SavedShowFile& show)
{
    out << "helps " << show.helps[0] << "/" << show.helps[1] << "/" << show.helps[2] << ", states " << show.states[0]
        << "/" << show.states[1] << ", flags";
    for (bool flag : show.flags)
        out << " " << flag;
    out << ", " << show.rightAnswers << " right, board";
    for (size_t i = 0; i < show.board.size(); ++i)
        out << " " << show.board[i] << (i < show.played.size() && show.played[i] ? "*" : "");
    out << ", final " << show.final << ", current " << show.current << ", classmates";
    for (bool used : show.classmatesUsed)
        out << " " << used;
    return out << ", classmate " << show.classmate;
}
