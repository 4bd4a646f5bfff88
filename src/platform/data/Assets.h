#pragma once

#include "platform/data/Json.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// One parsed document of a folder listing.
struct AssetDocument
{
    std::string name; // file name without ".json", e.g. "Miner"
    std::string path; // path inside the data folder, e.g. "Units/Miner.json"
    Json value;
};

/// The documents of one folder, sorted by file name, and a message for each file that failed.
struct AssetFolder
{
    std::vector<AssetDocument> documents; // only the files that parsed
    std::vector<std::string> errors;      // one per failed file, or one for a missing or refused folder

    bool IsOk() const { return errors.empty(); }
};

/// The contents of a text asset, or why it could not be read.
struct AssetText
{
    std::string text;
    std::string error; // empty on success

    bool IsOk() const { return error.empty(); }
};

/// The data folder: the authored templates, levels, catalogues and other files the game reads by path.
///
/// The folder is chosen on first use, in this order: the one set with `SetDataFolder` (the `--data` option),
/// the environment variable TORVANE_DATA_DIR, then `data` beside the executable. The choice is logged once.
///
/// Paths are relative to the data folder and use '/' between parts ("Units/Miner"). Because level files and
/// saved records name assets, a path is refused unless it stays inside the folder: no absolute paths, no
/// backslashes or drive letters, no "." or ".." parts and no empty parts. Symbolic links inside the folder
/// are followed as they are (the folder itself is often a link to the source tree).
///
/// Parsed documents can be cached per path (off by default; the game's own asset cache holds what it needs).
/// Class-level state; main thread only.
class Assets
{
public:
    /// The largest file the data folder may hold (4 MiB; the largest shipped file, a skeleton, is a
    /// sixteenth of it). A larger one is refused before it is read whole, with the limit in the
    /// message: a parsed document takes tens of times its file's size in memory.
    static constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;

    // the data folder
    /// Uses `folder` from now on (the `--data` option); an empty text makes the next use choose again from
    /// the environment and the executable's location. Clears the cache.
    static void SetDataFolder(std::string_view folder);
    /// The data folder in use, chosen on first call (see the class comment).
    static const std::string& GetDataFolder();
    /// Lays `folder` over the data folder: a path that names a file there is read from it first, and
    /// folder listings join both (the overlay's file wins when both have one). An empty text removes the
    /// overlay. Lets a player try a level or unit file without touching the game's own data. Clears the
    /// cache.
    static void SetOverlayFolder(std::string_view folder);
    /// The overlay folder, or an empty text when there is none.
    static const std::string& GetOverlayFolder();

    // reading
    /// Reads and parses `<data>/<path>.json` (".json" is added unless `path` already ends with it). Error
    /// messages name the file by its path inside the data folder: "Units/Miner.json:12:5: ...".
    static JsonResult LoadJson(std::string_view path);
    /// Every ".json" file directly in `folder` (not in subfolders), sorted by file name (byte order), parsed.
    /// Files that fail are left out of `documents` and reported in `errors`; the rest still load.
    static AssetFolder LoadFolder(std::string_view folder);
    /// Whether `path` names an existing file or folder in the data folder (false for a refused path). The
    /// path is taken as given: no extension is added.
    static bool Exists(std::string_view path);
    /// The whole file at `path` (as given, no extension added), for text assets other than JSON.
    static AssetText ReadText(std::string_view path);

    // path checks
    /// Whether `path` is an acceptable asset path (see the class comment). When not, and `reason` is given,
    /// it receives a short explanation.
    static bool IsValidPath(std::string_view path, std::string* reason = nullptr);

    // cache
    /// Turns caching of parsed documents on or off; turning it off empties the cache.
    static void SetCacheEnabled(bool isEnabled);
    static void ClearCache();
};

} // namespace engine
