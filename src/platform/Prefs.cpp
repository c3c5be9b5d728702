/*
 * Keeps per-user text preferences in memory as a vector of key/value maps and moves them to and
 * from a chunked, partly enciphered file. The constructor builds the cipher from the settings,
 * takes the folder's lock file when saving is enabled, then loads. Load walks the file chunk by
 * chunk through ReadChunk, Decipher and ApplyChunk, stopping at the first failure but keeping what
 * came before. Setters mark the store changed and may save at once; Save rebuilds the whole file
 * with BuildFile and hands it to ReplaceFileWhole, first keeping a damaged original under a second
 * name. The lock table and the commit hook are process-wide, shared by every instance.
 */
#include "platform/Prefs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/system/Folders.h"
#include "platform/AssetNames.h"
#include "platform/Encryptor.h"
#include "platform/File.h"
#include "platform/Log.h"
#include "platform/ReplaceFile.h"
#include "platform/Settings.h"

namespace {

constexpr uint32_t kChunkHeader = 8;
constexpr uint32_t kMaxKeyLength = 0xFFFF - 1;  // n = length + 1 must fit 16 bits

// Process-wide, shared by every TPrefs; read only inside Save's beforeRename step.
TPrefs::TCommitHook g_commitHook = nullptr;

// Little-endian: bytes {0x34, 0x12} give 0x1234.
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes only the low 16 bits of v, low byte first, so callers keep v within 16 bits.
void AppendU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Low byte first, the order ReadU32 reads back.
void AppendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Enciphered size of a plain payload: rounded down to a block, plus a block.
uint64_t CipherLength(uint64_t plain)
{
    // Always at least one byte longer than the input: 10 plain bytes give 16, 16 give 24. Decipher
    // and SetString use it to check that an entry could be written back.
    return plain / 8 * 8 + 8;
}

// The store's lock file, one per folder and process: the first process to
// take it writes the store for as long as it runs; a second copy of the
// game on the same folder reads but never writes, so that neither writes
// its stale copy over the other's players.
struct StoreLock {
    // The open lock file, or -1 when it could not be opened.
    int fd = -1;
    // TPrefs instances in this process on this path: only the first opens the file and only the
    // last closes it.
    int users = 0;
    // Whether flock succeeded; also true when the file could not be opened, so saving goes on
    // unguarded.
    bool owned = true;
};
// Keyed by the resolved lock path; an entry lives from the first take to the last drop.
std::map<std::string, StoreLock> gLocks;

bool TakeStoreLock(const std::string& path)
{
    // operator[] makes the entry on first use. A later instance reuses the first one's answer,
    // since a second open and flock in the same process would conflict with the first descriptor's
    // lock.
    StoreLock& lock = gLocks[path];
    if (lock.users++ > 0)
        return lock.owned;
    OsMakeFolders(FolderOf(path));
    // O_NOFOLLOW refuses a symbolic link at the path, 0600 keeps a new file to the owner, and
    // O_CLOEXEC keeps the descriptor out of child processes.
    lock.fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock.fd < 0) {
        WriteLog("TPrefs: cannot open the lock %s (%s); saving without it", path.c_str(), std::strerror(errno));
        return lock.owned = true;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting; the lock lasts until the
    // descriptor is closed or the process ends.
    lock.owned = flock(lock.fd, LOCK_EX | LOCK_NB) == 0;
    if (!lock.owned)
        WriteError("Another copy of the game is using %s: players and options changed in this copy will not be "
                   "saved.",
                   FolderOf(path).c_str());
    return lock.owned;
}

void DropStoreLock(const std::string& path)
{
    const auto found = gLocks.find(path);
    // An unknown path is ignored; any user left keeps the lock open.
    if (found == gLocks.end() || --found->second.users > 0)
        return;
    if (found->second.fd >= 0)
        close(found->second.fd);
    gLocks.erase(found);
}

}  // namespace

TPrefs::TPrefs(bool saveEnabled)
    : mFileName("user:prefs.dat")
    , mSaveEnabled(saveEnabled)
{
    const TString key = GetConfig("encryptionkey");
    if (key.IsEmpty())
        WriteLog("ERROR: No encryption key set before TPrefs construction!");
    // Made even when the key is empty (after logging), so Load and BuildFile always have a cipher
    // to call.
    mCipher = std::make_unique<TEncryptor>(key);
    if (mSaveEnabled) {
        const TString lockPath = ResolveAssetPath(mFileName + ".lock", false);
        // The lock is taken only for a file on disk; otherwise mLockPath stays empty, mOwnsFile
        // keeps its default true and the destructor has nothing to drop.
        if (IsDiskPath(lockPath)) {
            mLockPath = lockPath.c_str();
            mOwnsFile = TakeStoreLock(mLockPath);
        }
    }
    Load();
}

TPrefs::~TPrefs()
{
    if (!mLockPath.empty())
        DropStoreLock(mLockPath);
}

TPrefs::TCommitHook TPrefs::SetCommitHook(TCommitHook hook)
{
    // Answers the previous hook so a test can put it back.
    return std::exchange(g_commitHook, hook);
}

// One chunk of the file: its tag, where its header starts, and its payload
// (plain once deciphered).
struct TPrefs::TChunk {
    // Four tag characters plus a NUL, so the tag compares with strcmp.
    char tag[5] = {};
    // Offset of the chunk's header, used only in log lines.
    uint64_t at = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> plain;
    // Points into bytes (plain chunks) or plain (deciphered ones); length is the usable byte count
    // there.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

void TPrefs::Load()
{
    // A reload starts empty; when the file is missing the store stays empty.
    mSlots.clear();
    const TString path = ResolveAssetPath(mFileName, false);
    TFileHandle file;
    if (!file.Open(mFileName, 0)) {
        // Only a missing file means "no players yet"; one that is there but
        // does not read (no permission, a folder in its place, an I/O error)
        // is kept as it is.
        struct stat st;
        // Only ENOENT counts as "no file yet": lstat succeeding means something is at the path
        // without following a link, and any other error is a problem too. Paths not on disk are
        // not checked.
        if (IsDiskPath(path) && (lstat(path.c_str(), &st) == 0 || errno != ENOENT))
            MarkUnreadable(path, "it does not open");
        return;
    }

    // Every stop keeps what was read before it.
    const uint64_t size = file.GetSize();
    uint64_t offset = 0;
    TLoadState state;
    TChunk chunk;
    ChunkRead read;
    // All the work is in the condition; one TChunk is reused so its buffers are not reallocated
    // per chunk.
    while ((read = ReadChunk(file, size, offset, chunk)) == ChunkRead::Chunk && Decipher(chunk) &&
           ApplyChunk(chunk, state)) {
    }
    if (read == ChunkRead::Failed)
        MarkUnreadable(path, "a read failed");
    // A decipher or apply failure leaves read at Chunk, so it counts as damage just like Damaged
    // does; Failed has set mUnreadable and is never counted as damage. Orphan entries alone also
    // mark the file damaged.
    mDamaged = !mUnreadable && (read != ChunkRead::End || state.orphanLogged);
}

TPrefs::ChunkRead TPrefs::ReadChunk(TFileHandle& file, uint64_t size, uint64_t& offset, TChunk& chunk) const
{
    uint8_t header[kChunkHeader];
    const uint32_t got = file.Read(header, kChunkHeader);
    // End only when nothing more was read and the offset is at or past the recorded size.
    if (got == 0 && offset >= size)
        return ChunkRead::End;
    // The size says the bytes are there: a read error, not damage.
    if (got < kChunkHeader && offset + kChunkHeader <= size)
        return ChunkRead::Failed;
    if (got < kChunkHeader) {
        WriteLog("TPrefs: %s ends inside a chunk header at %llu", mFileName.c_str(), (unsigned long long)offset);
        return ChunkRead::Damaged;
    }
    chunk.at = offset;
    offset += kChunkHeader;
    std::memcpy(chunk.tag, header, 4);
    const uint32_t length = ReadU32(header + 4);
    // Refused before any allocation, so a bad length never sizes the buffer beyond kMaxPayload.
    if (length == 0 || length > kMaxPayload) {
        WriteLog("TPrefs: %s has a chunk of length %u at %llu", mFileName.c_str(), length,
                 (unsigned long long)chunk.at);
        return ChunkRead::Damaged;
    }
    // std::min keeps the subtraction from wrapping when offset passes size. With size 20 and
    // offset 16 after the header, 4 bytes remain, so a length of 10 is cut short.
    if (length > size - std::min(size, offset)) {
        WriteLog("TPrefs: %s is cut short inside a chunk at %llu", mFileName.c_str(), (unsigned long long)chunk.at);
        return ChunkRead::Damaged;
    }
    chunk.bytes.resize(length);
    if (file.Read(chunk.bytes.data(), length) != length)
        return ChunkRead::Failed;
    offset += length;
    return ChunkRead::Chunk;
}

bool TPrefs::Decipher(TChunk& chunk) const
{
    chunk.data = chunk.bytes.data();
    chunk.length = uint32_t(chunk.bytes.size());
    // Any tag starting with 'U' is treated as plain, which covers USER.
    if (chunk.tag[0] == 'U')
        return true;
    chunk.plain.resize(chunk.length);
    // Deciphers into a buffer of the same size; the plain length comes from GetLastLength
    // afterwards.
    mCipher->Decrypt(chunk.bytes.data(), chunk.length, chunk.plain.data(), chunk.length, false);
    chunk.data = chunk.plain.data();
    chunk.length = mCipher->GetLastLength();
    // A writer's chunk is always longer than its plain payload; one that is
    // not could not be written back within the length limit.
    if (chunk.length == 0 || CipherLength(chunk.length) > kMaxPayload) {
        WriteLog("TPrefs: %s has a chunk that does not decipher at %llu", mFileName.c_str(),
                 (unsigned long long)chunk.at);
        return false;
    }
    return true;
}

bool TPrefs::ApplyChunk(const TChunk& chunk, TLoadState& state)
{
    const uint8_t* data = chunk.data;
    const uint32_t length = chunk.length;
    if (std::strcmp(chunk.tag, "USER") == 0) {
        // A USER chunk shorter than two bytes gives -1 and is rejected.
        const int index = length >= 2 ? ReadU16(data) : -1;
        if (index < 0 || index > kMaxSlot) {
            WriteLog("TPrefs: %s has a bad user chunk (slot %d)", mFileName.c_str(), index);
            return false;
        }
        // Following KVPR chunks go to this slot until the next USER chunk. Slots may come in any
        // order; the vector only grows to the highest index and gaps stay empty.
        state.current = index;
        if (mSlots.size() < size_t(index) + 1)
            mSlots.resize(size_t(index) + 1);
        return true;
    }
    if (std::strcmp(chunk.tag, "KVPR") == 0) {
        // n counts the key's NUL. With length 10 and n 4, the key is bytes 2 to 5 and the value
        // the last 4, and each must hold a NUL.
        const uint32_t n = length >= 2 ? ReadU16(data) : 0;
        const uint8_t* key = data + 2;
        // The key must end inside its n bytes, the value inside the rest.
        const bool keyFits = length >= 2 + n && std::memchr(key, 0, n);
        const uint8_t* value = keyFits ? key + n : key;
        const uint32_t valueLength = keyFits ? length - 2 - n : 0;
        if (!keyFits || !std::memchr(value, 0, valueLength)) {
            WriteLog("TPrefs: %s has a damaged entry", mFileName.c_str());
            return false;
        }
        if (state.current < 0) {
            // No writer puts an entry before the first slot; skip it.
            if (!state.orphanLogged)
                WriteLog("TPrefs: %s has entries outside any slot; ignored", mFileName.c_str());
            state.orphanLogged = true;
            return true;
        }
        // The key is read up to its first NUL, so it may be shorter than n - 1. The value keeps
        // all valueLength bytes, its NUL included, and a later entry with the same key overwrites
        // an earlier one.
        mSlots[state.current][std::string(reinterpret_cast<const char*>(key))] =
            std::string(reinterpret_cast<const char*>(value), valueLength);
        return true;
    }
    char tag[5];
    std::memcpy(tag, chunk.tag, sizeof tag);
    // Non-printable tag bytes are logged as '?'; an unknown chunk stops the load like a damaged
    // one.
    for (int i = 0; i < 4; ++i)
        if (tag[i] < 0x20 || tag[i] > 0x7E)
            tag[i] = '?';
    WriteLog("TPrefs: %s has an unknown chunk \"%.4s\"", mFileName.c_str(), tag);
    return false;
}

void TPrefs::MarkUnreadable(const TString& path, const char* what)
{
    WriteError("Cannot read the players' file %s (%s: %s); it is left as it is and nothing is saved over it "
               "in this run.",
               path.c_str(), what, std::strerror(errno));
    // Nothing here clears the flag, so Save refuses for the rest of the store's life.
    mUnreadable = true;
}

TString TPrefs::GetString(const TString& key, const TString& def, int user) const
{
    // User -1 maps to the shared slot 0 and user 3 to slot 4; anything below -1 gets the default.
    const int slot = user + 1;
    if (slot < 0 || size_t(slot) >= mSlots.size())
        return def;
    const auto found = mSlots[slot].find(key.c_str());
    if (found == mSlots[slot].end())
        return def;
    // The stored value ends with its NUL; building from c_str stops at the first NUL, so the text
    // ends there.
    return TString(found->second.c_str());
}

void TPrefs::GetString(TString& value, const TString& key, const TString& def, int user) const
{
    value = GetString(key, def, user);
}

int TPrefs::GetInt(const TString& key, int def, int user) const
{
    // A missing key parses the formatted default back, and non-numeric text gives atoi's 0.
    return std::atoi(GetString(key, StrFormat("%d", def), user).c_str());
}

void TPrefs::SetString(const TString& key, const TString& value, int user, bool saveNow)
{
    const int slot = user + 1;
    // Accepts users -1 to 1023, the slots a USER chunk can name.
    if (slot < 0 || slot > kMaxSlot) {
        WriteLog("TPrefs: user %d is out of range; \"%s\" not stored", user, key.c_str());
        return;
    }
    const uint64_t keyLength = key.Length();
    // Key "name" and value "Bo": 2 + 4 + 1 + 2 + 1 = 10 plain bytes, 16 enciphered.
    const uint64_t plain = 2 + keyLength + 1 + value.Length() + 1;
    if (keyLength > kMaxKeyLength || CipherLength(plain) > kMaxPayload) {
        WriteLog("TPrefs: key or value too long (%llu, %u bytes); not stored", (unsigned long long)keyLength,
                 value.Length());
        return;
    }
    if (mSlots.size() <= size_t(slot)) {
        mSlots.resize(size_t(slot) + 1);
        mChanged = true;
    }
    std::string& stored = mSlots[slot][key.c_str()];
    // Kept with its NUL, the form Load stores, so a value set again as loaded compares equal.
    const std::string wanted(value.c_str(), value.Length() + 1);
    if (stored != wanted) {
        stored = wanted;
        mChanged = true;
    }
    // A value set again as it was does not rewrite the file.
    if (saveNow && mChanged)
        Save();
}

void TPrefs::SetInt(const TString& key, int value, int user, bool saveNow)
{
    SetString(key, StrFormat("%d", value), user, saveNow);
}

int TPrefs::GetUserCount() const
{
    // Three slots give two users.
    return mSlots.empty() ? 0 : int(mSlots.size() - 1);
}

void TPrefs::DeleteUser(int user)
{
    if (user < 0 || user >= GetUserCount())
        return;
    // Erasing moves later slots down one, so BuildFile writes user 2's entries under user 1's
    // index.
    mSlots.erase(mSlots.begin() + (user + 1));
    mChanged = true;
}

std::vector<uint8_t> TPrefs::BuildFile() const
{
    std::vector<uint8_t> out, plain, cipher;
    for (size_t slot = 0; slot < mSlots.size(); ++slot) {
        // Every slot gets a USER chunk with its index, even an empty one, so empty slots still
        // count as users after a reload.
        out.insert(out.end(), {'U', 'S', 'E', 'R'});
        AppendU32(out, 2);
        AppendU16(out, uint32_t(slot));
        // std::map iterates keys in sorted order, so the same contents give the same order of
        // chunks.
        for (const auto& [key, value] : mSlots[slot]) {
            plain.clear();
            AppendU16(plain, uint32_t(key.size() + 1));
            plain.insert(plain.end(), key.begin(), key.end());
            plain.push_back(0);
            // The value already ends with its NUL, so none is appended.
            plain.insert(plain.end(), value.begin(), value.end());
            // SetString has kept each entry within kMaxPayload when enciphered, and ApplyChunk the
            // loaded ones.
            const uint32_t length = uint32_t(CipherLength(plain.size()));
            cipher.resize(length);
            mCipher->Encrypt(plain.data(), uint32_t(plain.size()), cipher.data(), length, false);
            out.insert(out.end(), {'K', 'V', 'P', 'R'});
            AppendU32(out, length);
            out.insert(out.end(), cipher.begin(), cipher.end());
        }
    }
    return out;
}

bool TPrefs::Save()
{
    if (!mSaveEnabled)
        return false;
    if (mUnreadable || !mOwnsFile) {
        WriteLog("TPrefs: %s not saved: %s", mFileName.c_str(),
                 mUnreadable ? "the file there could not be read" : "another copy of the game writes it");
        return false;
    }

    const std::vector<uint8_t> bytes = BuildFile();
    const TString path = ResolveAssetPath(mFileName, false);
    // Runs after the temporary file is complete: a refusing hook abandons the save, and a damaged
    // original gets its second name before the rename replaces the first.
    const auto beforeRename = [&] {
        if (g_commitHook && !g_commitHook())
            return false;
        if (mDamaged)
            KeepDamagedFile(path);
        return true;
    };
    if (!ReplaceFileWhole(mFileName, mFileName + ".tmp", bytes.data(), uint32_t(bytes.size()), beforeRename))
        return false;
    // The file just written is whole, so later saves keep no .bad copy until a new load finds
    // damage.
    mDamaged = false;
    mChanged = false;
    return true;
}

void TPrefs::KeepDamagedFile(const TString& path) const
{
    const TString keptPath = ResolveAssetPath(mFileName + ".bad", false);
    if (!IsDiskPath(keptPath))
        return;
    // A second name for the old file; the rename then replaces only the first.
    std::remove(keptPath.c_str());
    // A hard link rather than a copy; failing to keep the file is only logged and the save goes
    // on.
    if (link(path.c_str(), keptPath.c_str()) != 0) {
        WriteLog("TPrefs: could not keep the damaged %s as %s", path.c_str(), keptPath.c_str());
        return;
    }
    WriteLog("TPrefs: the damaged %s is kept as %s", path.c_str(), keptPath.c_str());
}
