/*
 * Keeps typed key-value preferences in a SQLite table, and falls back to an in-memory database
 * when the file cannot be used. Open runs the file through OpenFile, PrepareSchema and
 * PrepareStatements, and the state they report decides whether it is used, moved aside for a fresh
 * one, or left alone. Setters go through BindForWrite and Upsert; the first write opens a
 * transaction that stays open until Flush or Close commits it. Typed getters go through FindRow,
 * which leaves the shared select statement on the row for them to read and reset. Reads and writes
 * use one connection, so a getter sees values that are not flushed yet.
 */
#include "platform/data/PreferenceStore.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/UserDataFolder.h"

#include <climits>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

// Obscured strings are stored as "1:" + base64(xor(checksum ++ text, keystream)).
// The keystream comes from a splitmix64 generator seeded with a hash of the obscure key and of the
// record's own key, so equal texts under different keys look different and a record copied onto
// another key fails its checksum. The checksum is FNV-1a 32 over key and text. None of this is
// cryptography: it keeps the "items" record from being read or edited with a text editor.

namespace engine
{

PreferenceStore* PreferenceStore::instance = nullptr;

namespace
{

constexpr const char* OBSCURED_PREFIX = "1:";

// The start value is a parameter so that hashes can be chained: ApplyKeystream feeds the hash of
// the obscure key into the hash of the record key.
std::uint64_t Fnv1a64(std::string_view text, std::uint64_t hash = 1469598103934665603ull)
{
    for (unsigned char c : text)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::uint32_t Checksum(std::string_view key, std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    auto mix = [&hash](std::string_view part)
    {
        for (unsigned char c : part)
        {
            hash ^= c;
            hash *= 16777619u;
        }
    };
    mix(key);
    // The zero byte marks where the key ends, so key "ab" with text "c" and key "a" with text "bc"
    // feed different bytes. The length is given explicitly because a view made from the bare
    // literal would stop at the zero and be empty.
    mix(std::string_view("\0", 1));
    mix(text);
    return hash;
}

// An unset or empty variable selects the built-in key. The variable is looked up for every record,
// and a record written under one key fails its checksum when read under another.
std::string ObscureKey()
{
    if (const char* key = std::getenv("TORVANE_OBSCURE_KEY"); key && *key)
        return key;
    return PreferenceStore::DEFAULT_OBSCURE_KEY;
}

// XOR undoes itself, so the same call both obscures and restores. The result depends on the
// obscure key, the record key and the byte position, and changing any constant here makes stored
// records unreadable.
void ApplyKeystream(std::string& bytes, std::string_view recordKey)
{
    std::uint64_t state = Fnv1a64(recordKey, Fnv1a64(ObscureKey()) ^ 0x9e3779b97f4a7c15ull);
    std::uint64_t block = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        // A new 64-bit block is made every eight bytes and used from its low byte up. Byte 9, for
        // example, takes bits 8 to 15 of the second block. Shifting instead of copying memory
        // keeps the result the same on any byte order.
        if (i % 8 == 0)
        {
            state += 0x9e3779b97f4a7c15ull;
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            block = z ^ (z >> 31);
        }
        bytes[i] =
            static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ ((block >> (8 * (i % 8))) & 0xff));
    }
}

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a short last group is padded with '='. The single byte
// 0x4D gives n = 0x4D0000, whose top two sextets are 19 and 16, so the output is "TQ==".
std::string EncodeBase64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 2]);
        out += BASE64[(n >> 18) & 63];
        out += BASE64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? BASE64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? BASE64[n & 63] : '=';
    }
    return out;
}

/// Strict decoder: false on any character outside the alphabet or a bad length or padding.
bool DecodeBase64(std::string_view text, std::string& out)
{
    // An empty text passes this test and decodes to no bytes; Unobscure then rejects it for being
    // shorter than a checksum.
    if (text.size() % 4 != 0)
        return false;
    out.clear();
    auto value = [](char c) -> int
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 4)
    {
        bool isLast = i + 4 == text.size();
        // Counts '=' in the last two places only. One in the first two places reaches value()
        // below, which returns -1 and fails the decode.
        int padding = (text[i + 3] == '=') + (text[i + 2] == '=');
        if (padding > 0 && !isLast)
            return false;
        // "AB=C" has a '=' followed by a character, which no encoder output contains.
        if (text[i + 2] == '=' && text[i + 3] != '=')
            return false;
        std::uint32_t n = 0;
        for (int j = 0; j < 4 - padding; ++j)
        {
            int v = value(text[i + j]);
            if (v < 0)
                return false;
            // The four characters land at bits 18, 12, 6 and 0. "TQ==" reads two of them, 19 and
            // 16, which gives 0x4D0000 and so the one byte 0x4D.
            n |= static_cast<std::uint32_t>(v) << (18 - 6 * j);
        }
        out += static_cast<char>((n >> 16) & 0xff);
        if (padding < 2)
            out += static_cast<char>((n >> 8) & 0xff);
        if (padding < 1)
            out += static_cast<char>(n & 0xff);
    }
    return true;
}

// The layout before the XOR is four checksum bytes, lowest first, then the text. A 5-character
// text makes 9 bytes, 12 base64 characters and, with the prefix, a stored string of 14. Unobscure
// has to mirror any change made here.
std::string Obscure(std::string_view key, std::string_view text)
{
    std::uint32_t sum = Checksum(key, text);
    std::string bytes;
    bytes.reserve(4 + text.size());
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((sum >> (8 * i)) & 0xff);
    bytes.append(text);
    ApplyKeystream(bytes, key);
    return OBSCURED_PREFIX + EncodeBase64(bytes);
}

// On failure the text may already hold garbage, because it is written before the checksum is
// compared. Callers must use it only when the result is true.
bool Unobscure(std::string_view key, std::string_view stored, std::string& text)
{
    std::string_view prefix = OBSCURED_PREFIX;
    if (stored.substr(0, prefix.size()) != prefix)
        return false;
    std::string bytes;
    // Exactly four bytes are valid and mean an empty text. The minimum also keeps the assign from
    // position 4 below within range.
    if (!DecodeBase64(stored.substr(prefix.size()), bytes) || bytes.size() < 4)
        return false;
    ApplyKeystream(bytes, key);
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    text.assign(bytes, 4);
    return sum == Checksum(key, text);
}

std::string UtcStamp()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return text.data();
}

// The numbers are those in the type column of stored rows, so they cannot be reassigned without
// misreading existing files. An unknown number gives an empty name, which DescribeType turns into
// readable text.
std::string_view TypeName(int type)
{
    switch (type)
    {
    case 0:
        return "int";
    case 1:
        return "float";
    case 2:
        return "string";
    case 3:
        return "obscured string";
    default:
        return {};
    }
}

std::string DescribeType(int type)
{
    const std::string_view name = TypeName(type);
    return name.empty() ? fmt::format("unknown type {}", type) : std::string(name);
}

bool IsDamageCode(int code)
{
    // Extended result codes carry the primary code in their low byte: 267 & 0xff is 11, which is
    // SQLITE_CORRUPT. Without the mask the more specific corruption codes would not be recognised.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

PreferenceStore::PreferenceStore() = default;

PreferenceStore::PreferenceStore(std::string_view filePath)
{
    Open(filePath);
}

PreferenceStore::~PreferenceStore()
{
    // Closing commits pending writes, which may call the flushed hook, so it happens while this
    // object is still the instance.
    Close();
    if (instance == this)
        instance = nullptr;
}

std::string PreferenceStore::DefaultPath()
{
    return UserDataFolder() + "/" + FILE_NAME;
}

bool PreferenceStore::OpenDefault()
{
    return Open(DefaultPath());
}

// A false result does not mean the store is unusable: it normally runs in memory from then on, and
// nothing written reaches the disk. Asking for ":memory:" outright counts as success.
bool PreferenceStore::Open(std::string_view filePath)
{
    // Closing comes before the path changes, so a failed last flush is logged against the store it
    // belongs to.
    Close();
    path = std::string(filePath);
    movedAsidePath.clear();
    if (path == ":memory:")
    {
        OpenInMemory();
        return db != nullptr;
    }

    std::string problem;
    FileState state = OpenFile(path, problem);
    if (state == FileState::DAMAGED)
    {
        // The connection must be released before the rename, or it would still hold the file that
        // is being moved.
        Close();
        if (!MoveAside(path, problem))
        {
            OpenInMemory();
            return false;
        }
        // Tried once more only. If the fresh file fails too, whatever the state, the code below
        // closes it and goes on in memory.
        state = OpenFile(path, problem);
    }
    if (state == FileState::READY)
    {
        isSavedToDisk = true;
        return true;
    }

    // A failed open can still leave a handle behind, and OpenInMemory would overwrite it without
    // closing it.
    Close();
    if (state == FileState::NEWER)
        LogError(
            fmt::format("the preference store '{}' was written by a newer version of the game ({}); it is "
                        "left untouched and this session's progress is kept in memory only",
                        path, problem));
    else
        LogError(fmt::format("cannot open the preference store '{}' ({}); this session's progress is kept in "
                             "memory only",
                             path, problem));
    OpenInMemory();
    return false;
}

PreferenceStore::FileState PreferenceStore::OpenFile(const std::string& filePath, std::string& problem)
{
    int code = sqlite3_open_v2(filePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails, and its message is more
        // precise. Without one, only the general text for the code is available.
        problem = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        return IsDamageCode(code) ? FileState::DAMAGED : FileState::UNAVAILABLE;
    }
    sqlite3_extended_result_codes(db, 1);
    // Waits up to 2000 ms for a lock held by another connection before an operation reports busy.
    sqlite3_busy_timeout(db, 2000);
    FileState state = PrepareSchema(problem);
    // The statements name the prefs table, so they can be prepared only once the schema is in
    // place.
    if (state == FileState::READY && !PrepareStatements())
    {
        problem = sqlite3_errmsg(db);
        return FileState::UNAVAILABLE;
    }
    return state;
}

PreferenceStore::FileState PreferenceStore::PrepareSchema(std::string& problem)
{
    // Quick check first: it reads every page, so a truncated or overwritten file shows up here
    // before anything is written to it.
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (code == SQLITE_OK)
    {
        code = sqlite3_step(check);
        if (code == SQLITE_ROW)
        {
            const unsigned char* verdict = sqlite3_column_text(check, 0);
            std::string text = verdict ? reinterpret_cast<const char*>(verdict) : "";
            if (text != "ok")
            {
                sqlite3_finalize(check);
                problem = "integrity check failed: " + text;
                return FileState::DAMAGED;
            }
            // The row "ok" is the good outcome, so the step code is turned into success for the
            // test below.
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(check);
    if (code != SQLITE_OK && code != SQLITE_DONE)
    {
        problem = sqlite3_errmsg(db);
        // A damage code lets Open move the file aside. Other failures, such as a locked file, say
        // nothing about its content, so it is left where it is.
        return IsDamageCode(code) ? FileState::DAMAGED : FileState::UNAVAILABLE;
    }

    // Starting at -1 keeps a failed version query from looking like the 0 of a new, empty file.
    int version = -1;
    int tableCount = 0;
    int knownColumns = 0;
    int columnCount = 0;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        version = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    // Counts indexes and other schema objects as well as tables, so 0 means nothing has been
    // created in the file.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        tableCount = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &query, nullptr) ==
        SQLITE_OK)
    {
        while (sqlite3_step(query) == SQLITE_ROW)
        {
            std::string_view name = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            ++columnCount;
            // Two counts are needed: three known names show that nothing is missing, and three
            // columns in total show that nothing was added.
            knownColumns += name == "key" || name == "type" || name == "value";
        }
    }
    sqlite3_finalize(query);

    if (version > SCHEMA_VERSION)
    {
        problem = fmt::format("layout version {}, this game knows up to {}", version, SCHEMA_VERSION);
        return FileState::NEWER;
    }
    // Version 0 alone is not enough, since SQLite gives it to any database that never set one. A
    // file with version 0 and one table is not fresh and is reported as an unknown layout, so it
    // is moved aside instead of written into.
    bool isFresh = version == 0 && tableCount == 0;
    if (!isFresh && (version != SCHEMA_VERSION || knownColumns != 3 || columnCount != 3))
    {
        problem = fmt::format("unknown table layout (version {}, {} tables)", version, tableCount);
        return FileState::DAMAGED;
    }

    // WAL with full sync makes every commit durable on its own and keeps readers off the writer.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL"))
    {
        problem = sqlite3_errmsg(db);
        return FileState::UNAVAILABLE;
    }
    // The table and the version number are committed together, so an interrupted start leaves an
    // empty file that still counts as fresh. The value column has no declared type, so SQLite
    // keeps what was bound: 2.0 stays a float and does not become an integer, which the type
    // checks in the getters rely on.
    if (isFresh &&
        (!Exec("BEGIN") ||
         !Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") ||
         !Exec(fmt::format("PRAGMA user_version={}", SCHEMA_VERSION).c_str()) || !Exec("COMMIT")))
    {
        problem = sqlite3_errmsg(db);
        return FileState::UNAVAILABLE;
    }
    return FileState::READY;
}

// Expects no open connection, as the handle is overwritten. If even this fails, the handle ends up
// null; setters then do nothing and getters return their defaults.
void PreferenceStore::OpenInMemory()
{
    isSavedToDisk = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)") ||
        !PrepareStatements())
    {
        LogError("cannot create even an in-memory preference store; nothing will be remembered");
        Close();
    }
}

bool PreferenceStore::PrepareStatements()
{
    // Stops at the first failure and may leave some statements prepared; Close finalizes those and
    // accepts the null ones.
    return sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &selectStatement,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db,
                              "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                              -1, &upsertStatement, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &deleteStatement, nullptr) ==
               SQLITE_OK;
}

void PreferenceStore::Close()
{
    // Must run first: Flush needs the live connection, and it calls the hook only while
    // isSavedToDisk is still set. If the commit fails here, closing the connection discards the
    // pending changes.
    if (db && isInTransaction)
        Flush();
    // Statements are finalized before the connection, because sqlite3_close_v2 keeps a connection
    // alive while any statement on it remains.
    sqlite3_finalize(selectStatement);
    sqlite3_finalize(upsertStatement);
    sqlite3_finalize(deleteStatement);
    selectStatement = upsertStatement = deleteStatement = nullptr;
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    isInTransaction = false;
    isSavedToDisk = false;
    reportedKeys.clear();
}

// The connection to the file must already be closed. A false result means the database file still
// has its old name.
bool PreferenceStore::MoveAside(const std::string& filePath, const std::string& problem)
{
    namespace fs = std::filesystem;
    std::string base = filePath + ".damaged-" + UtcStamp();
    std::string target = base;
    std::error_code error;
    // The stamp has a resolution of one second, so the name may be taken. After the plain name
    // come "-2", "-3" and so on up to "-1000" before giving up. The "-wal" name is tested too, so
    // the log moved below does not land on that of an earlier damaged store.
    for (int n = 2; fs::exists(target, error) || fs::exists(target + "-wal", error); ++n)
    {
        if (n > 1000)
        {
            LogError(
                fmt::format("the preference store '{}' is damaged ({}) but there is no free name to move it "
                            "to; it is left in place",
                            filePath, problem));
            return false;
        }
        target = fmt::format("{}-{}", base, n);
    }
    // The database goes first: if this fails, its log files have not been touched and the set is
    // still together.
    fs::rename(filePath, target, error);
    if (error)
    {
        LogError(
            fmt::format("the preference store '{}' is damaged ({}) and could not be moved to '{}': {}; it is "
                        "left in place",
                        filePath, problem, target, error.message()));
        return false;
    }
    // The log files belong to the damaged database: keep them with it so the fresh store doesn't
    // replay them. The shared-memory index holds no data and is rebuilt on open.
    for (const char* suffix : {"-wal", "-journal"})
        if (fs::exists(filePath + suffix, error))
            fs::rename(filePath + suffix, target + suffix, error);
    fs::remove(filePath + "-shm", error);
    movedAsidePath = target;
    LogWarning(
        fmt::format("the preference store '{}' was damaged ({}); it was moved to '{}' and a fresh store was "
                    "started in its place",
                    filePath, problem, target));
    return true;
}

bool PreferenceStore::Exec(const char* sql)
{
    char* message = nullptr;
    int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    return code == SQLITE_OK;
}

// Writes collect in one transaction instead of each being committed to disk. The flag is set only
// after BEGIN succeeds, so a later write tries again after a failure.
bool PreferenceStore::BeginIfNeeded()
{
    if (!db)
        return false;
    if (!isInTransaction)
    {
        if (!Exec("BEGIN"))
        {
            LogError(
                fmt::format("preference store '{}': cannot start a write: {}", path, sqlite3_errmsg(db)));
            return false;
        }
        isInTransaction = true;
    }
    return true;
}

// Fills parameters 1 and 2 and leaves the value, parameter 3, to the setter, which then calls
// Upsert. After a false result nothing is bound and the setter must stop.
bool PreferenceStore::BindForWrite(std::string_view key, ValueType type)
{
    if (!BeginIfNeeded())
        return false;
    // SQLite refuses new bindings on a statement that was stepped and not reset.
    sqlite3_reset(upsertStatement);
    // A string_view need not end in a zero byte, so the length is passed. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, so the caller's buffer may go away before the step.
    sqlite3_bind_text(upsertStatement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsertStatement, 2, static_cast<int>(type));
    return true;
}

void PreferenceStore::Upsert(std::string_view key)
{
    // The row is about to be replaced, so a problem found in it later is news and may be logged
    // again.
    ForgetReport(key);
    if (sqlite3_step(upsertStatement) != SQLITE_DONE)
        LogError(
            fmt::format("preference store '{}': cannot write key '{}': {}", path, key, sqlite3_errmsg(db)));
    sqlite3_reset(upsertStatement);
    // Drops the copies of the key and value, which would otherwise be held until the next write.
    sqlite3_clear_bindings(upsertStatement);
}

// On true the select statement stands on the row, and the caller must read column 1 and then reset
// it. On false it is already reset. A missing row is silent, while a row of another type is
// reported and otherwise treated as missing.
bool PreferenceStore::FindRow(std::string_view key, ValueType type) const
{
    if (!db)
        return false;
    sqlite3_reset(selectStatement);
    sqlite3_bind_text(selectStatement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(selectStatement) != SQLITE_ROW)
    {
        sqlite3_reset(selectStatement);
        return false;
    }
    if (const int stored = sqlite3_column_int(selectStatement, 0); stored != static_cast<int>(type))
    {
        sqlite3_reset(selectStatement);
        ReportRow(key, fmt::format("holds {}, not {}; read as the default", DescribeType(stored),
                                   DescribeType(static_cast<int>(type))));
        return false;
    }
    return true;
}

// Logs the first problem per key only, since a getter may run many times on the same bad row.
// Writing or deleting the key, or closing the store, makes it eligible again.
void PreferenceStore::ReportRow(std::string_view key, std::string_view what) const
{
    if (reportedKeys.contains(key))
        return;
    reportedKeys.emplace(key);
    LogWarning(fmt::format("preference '{}' in '{}' {}", key, path, what));
}

void PreferenceStore::ForgetReport(std::string_view key)
{
    if (const auto found = reportedKeys.find(key); found != reportedKeys.end())
        reportedKeys.erase(found);
}

// An empty result means there is no such row or no open store. A type number this code does not
// know still gives a text.
std::string PreferenceStore::StoredTypeName(std::string_view key) const
{
    if (!db)
        return {};
    sqlite3_reset(selectStatement);
    sqlite3_bind_text(selectStatement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::string name;
    if (sqlite3_step(selectStatement) == SQLITE_ROW)
        name = DescribeType(sqlite3_column_int(selectStatement, 0));
    sqlite3_reset(selectStatement);
    return name;
}

bool PreferenceStore::HasKey(std::string_view key) const
{
    if (!db)
        return false;
    sqlite3_reset(selectStatement);
    sqlite3_bind_text(selectStatement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool isFound = sqlite3_step(selectStatement) == SQLITE_ROW;
    sqlite3_reset(selectStatement);
    return isFound;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const
{
    if (!FindRow(key, ValueType::INT))
        return defaultValue;
    int result = defaultValue;
    std::string problem;
    if (sqlite3_column_type(selectStatement, 1) == SQLITE_INTEGER)
    {
        const sqlite3_int64 value = sqlite3_column_int64(selectStatement, 1);
        // The column holds 64 bits, so a stored 3000000000 is read as 2147483647 and reported. A
        // plain cast would wrap it to a negative number.
        result = static_cast<int>(std::clamp<sqlite3_int64>(value, INT_MIN, INT_MAX));
        if (result != value)
            problem = fmt::format("holds {}, beyond the int range; read as {}", value, result);
    }
    else
        problem = "is an int row without an integer; read as the default";
    sqlite3_reset(selectStatement);
    if (!problem.empty())
        ReportRow(key, problem);
    return result;
}

void PreferenceStore::SetInt(std::string_view key, int value)
{
    if (!BindForWrite(key, ValueType::INT))
        return;
    sqlite3_bind_int(upsertStatement, 3, value);
    Upsert(key);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    if (!FindRow(key, ValueType::FLOAT))
        return defaultValue;
    float result = defaultValue;
    // The type is asked for before the value, because SQLite leaves it undefined once a read has
    // converted the value. Both are taken before the reset, which ends access to the row.
    const int columnType = sqlite3_column_type(selectStatement, 1);
    const double value = sqlite3_column_double(selectStatement, 1);
    sqlite3_reset(selectStatement);
    // A float beyond the float range would read as infinity.
    if (columnType == SQLITE_FLOAT && std::isfinite(value) &&
        std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))
        result = static_cast<float>(value);
    else
        ReportRow(key, "is a float row without a finite float; read as the default");
    return result;
}

void PreferenceStore::SetFloat(std::string_view key, float value)
{
    // SQLite would store NaN as NULL and read it back as 0, silently changing the value.
    if (!std::isfinite(value))
    {
        LogWarning(
            fmt::format("preference '{}': refused to store a non-finite float; the old value is kept", key));
        return;
    }
    if (!BindForWrite(key, ValueType::FLOAT))
        return;
    // Each float is exactly representable as a double, so widening it here and narrowing it in
    // GetFloat gives back the same number.
    sqlite3_bind_double(upsertStatement, 3, static_cast<double>(value));
    Upsert(key);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    if (!FindRow(key, ValueType::STRING))
        return std::string(defaultValue);
    std::string result(defaultValue);
    const bool isText = sqlite3_column_type(selectStatement, 1) == SQLITE_TEXT;
    if (isText)
    {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(selectStatement, 1));
        // The byte count keeps zero bytes inside the text, which a plain C string copy would cut
        // at. The pointer is valid only until the reset, so the copy is made first.
        result.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(selectStatement, 1)));
    }
    sqlite3_reset(selectStatement);
    if (!isText)
        ReportRow(key, "is a string row without text; read as the default");
    return result;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    if (!BindForWrite(key, ValueType::STRING))
        return;
    sqlite3_bind_text(upsertStatement, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    Upsert(key);
}

std::string PreferenceStore::GetObscuredString(std::string_view key, std::string_view defaultValue) const
{
    if (!FindRow(key, ValueType::OBSCURED_STRING))
        return std::string(defaultValue);
    // Stays empty when the column is not text. An empty string lacks the prefix, so Unobscure
    // rejects it and the default is returned.
    std::string stored;
    if (sqlite3_column_type(selectStatement, 1) == SQLITE_TEXT)
    {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(selectStatement, 1));
        stored.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(selectStatement, 1)));
    }
    sqlite3_reset(selectStatement);
    std::string result;
    if (!Unobscure(key, stored, result))
    {
        LogWarning(fmt::format(
            "preference '{}' in '{}' is damaged or was edited by hand; it reads as missing", key, path));
        return std::string(defaultValue);
    }
    return result;
}

void PreferenceStore::SetObscuredString(std::string_view key, std::string_view value)
{
    if (!BindForWrite(key, ValueType::OBSCURED_STRING))
        return;
    // Obscured for this key in particular: the key goes into both the checksum and the keystream.
    std::string stored = Obscure(key, value);
    sqlite3_bind_text(upsertStatement, 3, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
    Upsert(key);
}

// Deleting a key that does not exist is no error, as SQLite reports the statement as done either
// way. Like other writes, the deletion is pending until the next flush.
void PreferenceStore::DeleteKey(std::string_view key)
{
    if (!BeginIfNeeded())
        return;
    sqlite3_reset(deleteStatement);
    sqlite3_bind_text(deleteStatement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    ForgetReport(key);
    if (sqlite3_step(deleteStatement) != SQLITE_DONE)
        LogError(
            fmt::format("preference store '{}': cannot delete key '{}': {}", path, key, sqlite3_errmsg(db)));
    sqlite3_reset(deleteStatement);
}

// Moves the row as it stands, without decoding its value, so the original key is free for a new
// record. The move is an ordinary pending write and becomes permanent with the next flush.
bool PreferenceStore::KeepKeyAside(std::string_view key)
{
    const std::time_t now = static_cast<std::time_t>(Time::UtcNowSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y%m%dT%H%M%SZ", &utc);
    const std::string aside = fmt::format("{}.damaged-{}", key, stamp.data());
    if (!RenameKey(key, aside))
        return false;
    LogWarning(fmt::format("The damaged '{}' record is kept as '{}'", key, aside));
    return true;
}

bool PreferenceStore::RenameKey(std::string_view from, std::string_view to)
{
    if (!HasKey(from) || !BeginIfNeeded())
        return false;
    // Must come before the deletion below, which would otherwise remove the very row being
    // renamed. A key that is missing has already given false above.
    if (from == to)
        return true;
    // The key is the primary key, so an existing row under the new name would make the update
    // fail.
    DeleteKey(to);
    sqlite3_stmt* statement = nullptr;
    bool isDone = sqlite3_prepare_v2(db, "UPDATE prefs SET key = ?2 WHERE key = ?1", -1, &statement,
                                     nullptr) == SQLITE_OK;
    if (isDone)
    {
        sqlite3_bind_text(statement, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, to.data(), static_cast<int>(to.size()), SQLITE_TRANSIENT);
        isDone = sqlite3_step(statement) == SQLITE_DONE;
    }
    // The message is read before the statement is finalized, because it belongs to the latest call
    // on the connection.
    if (!isDone)
        LogError(fmt::format("preference store '{}': cannot move key '{}' to '{}': {}", path, from, to,
                             sqlite3_errmsg(db)));
    sqlite3_finalize(statement);
    return isDone;
}

void PreferenceStore::DeleteAll()
{
    if (!BeginIfNeeded())
        return;
    reportedKeys.clear();
    if (!Exec("DELETE FROM prefs"))
        LogError(fmt::format("preference store '{}': cannot delete all keys: {}", path, sqlite3_errmsg(db)));
}

// With nothing pending it succeeds at once and does not call the hook. For an in-memory store it
// commits but also skips the hook, so the hook stands for data that reached the file.
bool PreferenceStore::Flush()
{
    if (!db)
        return false;
    if (!isInTransaction)
        return true;
    if (Exec("COMMIT"))
    {
        // Cleared before the hook runs, so a write made from inside the hook starts a new
        // transaction of its own.
        isInTransaction = false;
        if (flushedHook && isSavedToDisk)
            flushedHook(flushedContext);
        return true;
    }
    // Copied at once, since the text behind the pointer may change with the next SQLite call.
    std::string reason = sqlite3_errmsg(db);
    // SQLite rolls the transaction back on some failures (a full disk, an I/O error); then the
    // unflushed changes are gone and the player should hear so through the log at least.
    isInTransaction = sqlite3_get_autocommit(db) == 0;
    // Still inside the transaction means nothing was lost, and the next flush tries the same
    // changes again.
    if (isInTransaction)
        LogError(
            fmt::format("preference store '{}': flush failed ({}); the changes stay pending", path, reason));
    else
        LogError(
            fmt::format("preference store '{}': flush failed ({}); the changes since the last flush are lost",
                        path, reason));
    return false;
}

// The context pointer is stored and passed back untouched, so what it points at has to outlive the
// hook. Close may still call the hook, and a null hook turns it off.
void PreferenceStore::SetFlushedHook(FlushedHook hook, void* context)
{
    flushedHook = hook;
    flushedContext = context;
}

// Runs the full check, which also compares indexes with their tables, unlike the quick one used on
// opening. A sound database gives a single row "ok"; otherwise the first row describes a problem,
// so one step is enough.
bool PreferenceStore::IsIntact() const
{
    if (!db)
        return false;
    sqlite3_stmt* check = nullptr;
    bool isOk = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
                sqlite3_step(check) == SQLITE_ROW &&
                std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    return isOk;
}

// The store must have been set as the instance before the first call. The reference is valid only
// as long as that object lives, so it should not be kept beyond it.
PreferenceStore& Prefs()
{
    TORVANE_ASSERT(PreferenceStore::instance != nullptr,
                   "no preference store is open; the app opens one at start");
    return *PreferenceStore::instance;
}

} // namespace engine
