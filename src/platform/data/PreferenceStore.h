#pragma once

#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine
{

/// The key-value store that holds everything the game remembers between runs.
///
/// One SQLite file (by default `prefs.db` in `UserDataFolder()`). Each key holds exactly one typed
/// value: an int, a float, a plain string or an obscured string. Reading a key as a type other than
/// the one it was written with returns the caller's default, as does reading a missing key; writing
/// a key with another type replaces the old value and its type.
///
/// Durability: every Set and Delete is written at once into an open transaction, which `Flush()`
/// commits to disk (write-ahead log, full sync). A process killed at any moment therefore loses only
/// what was set since the last `Flush()`, never a flushed value, and never leaves a half-written
/// file. Several Sets followed by one `Flush()` land together or not at all, which is how a record's
/// `Save()` stays whole. Destroying the store flushes it.
///
/// Damage: a file that is not a database, fails SQLite's quick check or has a table layout the game
/// doesn't know is moved aside to `<file>.damaged-<UTC time>` (never deleted, never overwriting an
/// earlier one) and a fresh store takes its place; the log says which file was moved where.
/// A file written by a newer version of the game is left untouched: the store then keeps this
/// session's changes in memory only and logs that they will not be saved.
///
/// Rows that don't read as asked: a key read as another type than it holds, a row whose value does
/// not match its type (text in an int row, an int beyond the int range) or of a type this build doesn't
/// know. Each reads as the caller's default, except an int beyond the range, which reads as the nearest
/// int; the first such read of a key logs one line naming the key, what it holds and what was read.
///
/// Keys come from game code and saved records; they are always passed to SQLite as bound values.
class PreferenceStore
{
public:
    /// Name of the store file inside the user data folder.
    static constexpr const char* FILE_NAME = "prefs.db";
    /// Layout version kept in the file's `user_version`.
    static constexpr int SCHEMA_VERSION = 1;
    /// Built-in key of the obscured strings, used unless `$TORVANE_OBSCURE_KEY` is set. This is
    /// obfuscation against a casual look or edit of the file, not encryption: it is no secret.
    static constexpr const char* DEFAULT_OBSCURE_KEY = "Torvane-items-7f3c";

    /// A store with nothing open yet; every read returns its default until `Open()`.
    PreferenceStore();
    /// Opens `path` at once (see `Open`).
    explicit PreferenceStore(std::string_view path);
    /// Flushes and closes. Clears `instance` when it points at this store.
    ~PreferenceStore();

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // opening

    /// The default file: `UserDataFolder()` + "/" + `FILE_NAME` (creates the folder).
    static std::string DefaultPath();
    /// Opens (creating when missing) the store at `path`; ":memory:" gives a store that lives in
    /// memory only. Closes any store already open (flushing it). A damaged file is moved aside and
    /// replaced as described above. Returns false when nothing could be opened on disk; the store
    /// then still works, in memory only, and the reason is logged.
    bool Open(std::string_view path);
    /// Opens `DefaultPath()`.
    bool OpenDefault();
    /// Whether a store (on disk or in memory) is open.
    bool IsOpen() const { return db != nullptr; }
    /// Whether changes reach a file (false for ":memory:" and for the in-memory fallback).
    bool IsSavedToDisk() const { return isSavedToDisk; }
    /// The path given to the last `Open`.
    const std::string& Path() const { return path; }
    /// Where the last damaged file was moved to, empty when none was moved by this store.
    const std::string& MovedAsidePath() const { return movedAsidePath; }

    // values

    /// Whether `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// What `key` holds, for messages: "int", "float", "string", "obscured string", "unknown type N"
    /// for a row this build doesn't know; empty when the key is missing.
    std::string StoredTypeName(std::string_view key) const;
    /// The int under `key`, or `defaultValue` when the key is missing or holds another type.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    /// The float under `key`, or `defaultValue` when the key is missing or holds another type.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// Stores a finite float. NaN and infinity are refused with a warning and the key is left as it was.
    void SetFloat(std::string_view key, float value);
    /// The plain string under `key`, or `defaultValue` when missing or of another type.
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    void SetString(std::string_view key, std::string_view value);

    /// The obscured string under `key`, or `defaultValue` when missing, of another type, or when the
    /// stored text fails its checksum (damaged or edited by hand: logged as a warning).
    std::string GetObscuredString(std::string_view key, std::string_view defaultValue = "") const;
    /// Stores `value` scrambled with the obscure key (see `DEFAULT_OBSCURE_KEY`) and a checksum,
    /// so the file shows neither the text nor an easy place to edit it.
    void SetObscuredString(std::string_view key, std::string_view value);

    /// Removes `key` (any type); a missing key is fine.
    void DeleteKey(std::string_view key);
    /// Moves the value of `from` (any type, as stored) to the key `to`, replacing what `to` held; a
    /// record that failed to read is kept this way instead of being overwritten. An obscured string
    /// moved to another key no longer reads back there (its checksum names its key), but its stored
    /// text is kept whole. Returns false (logged) when `from` is missing or the move fails.
    bool RenameKey(std::string_view from, std::string_view to);
    /// Keeps a record that failed to read under "<key>.damaged-<UTC stamp of the game's clock>", so
    /// the next save starts afresh without losing the stored text, and logs where it went. Returns
    /// false when there is nothing under `key` or the move fails.
    bool KeepKeyAside(std::string_view key);
    /// Removes every key. Meant for tests and a "reset progress" option.
    void DeleteAll();

    /// Commits every change since the last flush durably to disk. Returns false (and logs) when the
    /// commit fails; the changes then stay pending and the next `Flush()` retries them.
    bool Flush();
    /// Runs SQLite's full integrity check; true when the file is sound.
    bool IsIntact() const;

    /// Plain function plus context (not owned): no allocation, no capture.
    using FlushedHook = void (*)(void* context);
    /// `hook(context)` runs after every `Flush()` that committed changes to the file (not for a
    /// store in memory). The browser build copies the file to the page's lasting storage then.
    /// Null for none.
    void SetFlushedHook(FlushedHook hook, void* context);

    // process-wide access

    /// The store the game reads and writes. The app opens one at start and points this at it;
    /// a test may point it at its own store. Not owned.
    static PreferenceStore* instance;

private:
    enum class ValueType
    {
        INT = 0,
        FLOAT = 1,
        STRING = 2,
        OBSCURED_STRING = 3,
    };

    enum class FileState
    {
        READY,
        DAMAGED,
        NEWER,
        UNAVAILABLE,
    };

    FileState OpenFile(const std::string& filePath, std::string& problem);
    FileState PrepareSchema(std::string& problem);
    void OpenInMemory();
    bool PrepareStatements();
    void Close();
    bool MoveAside(const std::string& filePath, const std::string& problem);
    bool BeginIfNeeded();
    bool Exec(const char* sql);
    /// Binds key and type to the upsert statement; the caller binds the value (?3) and calls Upsert.
    bool BindForWrite(std::string_view key, ValueType type);
    void Upsert(std::string_view key);
    /// Steps the select statement for `key`; true when a row of `type` is current (reset it after).
    /// A row of another type is reported (see `ReportRow`).
    bool FindRow(std::string_view key, ValueType type) const;
    /// Logs `what` about the row of `key`, once per key until the key is written again.
    void ReportRow(std::string_view key, std::string_view what) const;
    void ForgetReport(std::string_view key);

    // open state
    sqlite3* db = nullptr;
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    std::string path;
    std::string movedAsidePath;
    bool isSavedToDisk = false;
    bool isInTransaction = false; // a BEGIN is open and waiting for Flush()
    FlushedHook flushedHook = nullptr;
    void* flushedContext = nullptr;
    mutable std::set<std::string, std::less<>> reportedKeys; // rows already reported as unreadable
};

/// The current store: `*PreferenceStore::instance`. Asserts that one is set.
PreferenceStore& Prefs();

} // namespace engine
