/*
 * Finds asset files by a checked relative path and returns them as parsed JSON or plain text. A
 * load runs IsValidPath, then Resolve picks the overlay or the data folder, ReadFile fetches the
 * text and ParseFile parses it, going through the cache when that is on. One AssetsState holds the
 * folders, the overlay and the cache for the whole process. The data folder is settled lazily by
 * GetDataFolder. Changing either folder empties the cache, because its keys do not say which
 * folder a document came from.
 */
#include "platform/data/Assets.h"

#include "platform/core/Log.h"
#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace engine
{

namespace
{

namespace fs = std::filesystem;

// The folder field has a meaning only while isChosen is true; an empty explicitFolder or overlay
// means that none was set.
struct AssetsState
{
    std::string explicitFolder;
    std::string folder;
    std::string overlay; // read before `folder` when it has the file
    bool isChosen = false;
    bool isCacheEnabled = false;
    std::map<std::string, Json, std::less<>> cache; // by path inside the data folder, with extension
};

AssetsState& State()
{
    // A function-local static is built on the first call, so static initialisers elsewhere can use
    // Assets without depending on initialisation order.
    static AssetsState state;
    return state;
}

std::string FolderBesideExecutable()
{
    std::error_code ec;
    // The link names the running binary, so an executable at /games/bin/app gives /games/bin/data,
    // whatever the working folder is.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return "data"; // no /proc: fall back to the working folder
    return (exe.parent_path() / "data").string();
}

bool HasJsonExtension(std::string_view path)
{
    // The size test comes first because size() - 5 would wrap around for a shorter text. The match
    // is case-sensitive: "A.JSON" does not pass.
    return path.size() >= 5 && path.substr(path.size() - 5) == ".json";
}

std::string NotFoundMessage(std::string_view path)
{
    const std::string& folder = Assets::GetDataFolder();
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return fmt::format("{}: not found: the data folder '{}' does not exist", path, folder);
    return fmt::format("{}: not found in the data folder '{}'", path, folder);
}

// Where `path` (inside the data folder) is read from: the overlay when it has that file or folder,
// else the data folder.
fs::path Resolve(std::string_view path)
{
    const std::string& overlay = State().overlay;
    if (!overlay.empty())
    {
        // Joining with an absolute path would drop the folder on the left, so the path must have
        // passed IsValidPath or been built from one that did.
        fs::path inOverlay = fs::path(overlay) / fs::path(std::string(path));
        std::error_code ec;
        if (fs::exists(inOverlay, ec))
            return inOverlay;
    }
    return fs::path(Assets::GetDataFolder()) / fs::path(std::string(path));
}

// Reads a whole file; on failure returns false with a message naming `path` (relative to the data folder).
bool ReadFile(std::string_view path, std::string& text, std::string& error)
{
    const fs::path full = Resolve(path);
    std::error_code ec;
    if (fs::is_directory(full, ec))
    {
        error = fmt::format("{}: is a folder, not a file", path);
        return false;
    }
    if (!fs::exists(full, ec))
    {
        error = NotFoundMessage(path);
        return false;
    }
    return ReadFileContents(full.string(), Assets::MAX_FILE_BYTES, path, "data file", text, error);
}

// The path carries its extension and doubles as the cache key. A hit returns a copy of the stored
// document; failures are not stored, so a corrected file is read again on the next call.
JsonResult ParseFile(const std::string& path)
{
    AssetsState& state = State();
    if (state.isCacheEnabled)
        if (const auto cached = state.cache.find(path); cached != state.cache.end())
            return JsonResult{cached->second, {}};
    JsonResult result;
    std::string text;
    if (!ReadFile(path, text, result.error))
        return result;
    result = ParseJson(text, path);
    if (result.IsOk() && state.isCacheEnabled)
        state.cache.emplace(path, result.value);
    return result;
}

} // namespace

void Assets::SetDataFolder(std::string_view folder)
{
    AssetsState& state = State();
    state.explicitFolder = std::string(folder);
    // Nothing is looked up here: the next GetDataFolder call chooses and logs again.
    state.isChosen = false;
    state.cache.clear();
}

void Assets::SetOverlayFolder(std::string_view folder)
{
    AssetsState& state = State();
    state.overlay = std::string(folder);
    state.cache.clear();
    // A missing overlay folder is warned about but kept. Resolve looks on the disk each time it
    // runs, so files placed there later are found.
    if (!state.overlay.empty())
    {
        std::error_code ec;
        if (fs::is_directory(state.overlay, ec))
            Log(fmt::format("data overlay: {}", state.overlay));
        else
            LogWarning(fmt::format("data overlay: {} does not exist", state.overlay));
    }
}

const std::string& Assets::GetOverlayFolder()
{
    return State().overlay;
}

const std::string& Assets::GetDataFolder()
{
    AssetsState& state = State();
    if (state.isChosen)
        return state.folder;
    std::string_view source;
    if (!state.explicitFolder.empty())
    {
        state.folder = state.explicitFolder;
        source = "set by option";
    }
    else if (const char* env = std::getenv("TORVANE_DATA_DIR"); env && *env)
    {
        state.folder = env;
        source = "from TORVANE_DATA_DIR";
    }
    else
    {
        state.folder = FolderBesideExecutable();
        source = "beside the executable";
    }
    // The choice stands even when the folder does not exist: it is warned about here, once per
    // choice.
    state.isChosen = true;
    std::error_code ec;
    if (fs::is_directory(state.folder, ec))
        Log(fmt::format("data folder: {} ({})", state.folder, source));
    else
        LogWarning(fmt::format("data folder: {} ({}) does not exist", state.folder, source));
    return state.folder;
}

// Judges the text alone and does not touch the disk, so a valid path may still name nothing. The
// first broken rule gives the reason.
bool Assets::IsValidPath(std::string_view path, std::string* reason)
{
    const auto refuse = [&](std::string_view why)
    {
        if (reason)
            *reason = std::string(why);
        return false;
    };
    if (path.empty())
        return refuse("the path is empty");
    if (path.find('\0') != std::string_view::npos)
        return refuse("the path contains a NUL character");
    if (path.find('\\') != std::string_view::npos)
        return refuse("use '/' between parts, not '\\'");
    if (path.front() == '/')
        return refuse("absolute paths are not allowed");
    if (path.find(':') != std::string_view::npos)
        return refuse("':' is not allowed (drive letters and URLs are refused)");
    std::size_t start = 0;
    // The comparison is <= so that a trailing '/' is seen: "Units/" has size 6, the second round
    // starts at 6 and finds an empty part. For "Units/Miner" the parts are 0 to 5 and 6 to 11, and
    // start = 12 ends the loop.
    while (start <= path.size())
    {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty())
            return refuse("the path has an empty part ('//' or a trailing '/')");
        if (part == "..")
            return refuse("'..' is not allowed");
        if (part == ".")
            return refuse("'.' parts are not allowed");
        start = end + 1;
    }
    return true;
}

namespace
{

std::string RefusedMessage(std::string_view path, const std::string& reason)
{
    return fmt::format("asset path '{}' refused: {}", path, reason);
}

} // namespace

JsonResult Assets::LoadJson(std::string_view path)
{
    std::string reason;
    if (!IsValidPath(path, &reason))
        return JsonResult{Json(), RefusedMessage(path, reason)};
    // The extension is added before the lookup, so "Units/Miner" and "Units/Miner.json" share one
    // cache entry.
    std::string file(path);
    if (!HasJsonExtension(file))
        file += ".json";
    return ParseFile(file);
}

AssetFolder Assets::LoadFolder(std::string_view folder)
{
    AssetFolder result;
    std::string reason;
    if (!IsValidPath(folder, &reason))
    {
        result.errors.push_back(RefusedMessage(folder, reason));
        return result;
    }
    std::vector<fs::path> roots{fs::path(GetDataFolder()) / fs::path(std::string(folder))};
    if (const std::string& overlay = State().overlay; !overlay.empty())
        roots.push_back(fs::path(overlay) / fs::path(std::string(folder)));
    std::error_code ec;
    // One existing root is enough, so a folder that is present just in the overlay still loads.
    if (std::none_of(roots.begin(), roots.end(),
                     [&ec](const fs::path& root) { return fs::is_directory(root, ec); }))
    {
        result.errors.push_back(fs::exists(roots.front(), ec)
                                    ? fmt::format("{}: is a file, not a folder", folder)
                                    : NotFoundMessage(folder));
        return result;
    }
    std::vector<std::string> names;
    for (const fs::path& root : roots)
    {
        if (!fs::is_directory(root, ec))
            continue;
        // increment(ec) reports a failure through ec instead of throwing; the loop then stops, and
        // the names gathered so far are still parsed below.
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        {
            const std::string name = it->path().filename().string();
            if (HasJsonExtension(name) && it->is_regular_file(ec))
                names.push_back(name);
        }
        if (ec)
            result.errors.push_back(fmt::format("{}: cannot list the folder: {}", folder, ec.message()));
    }
    // Directory order depends on the file system; sorting makes loading order (and so ids) the same
    // everywhere.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end()); // a file in both: read once
    for (const std::string& name : names)
    {
        std::string path = fmt::format("{}/{}", folder, name);
        // Each name is resolved afresh here, which is where the overlay's copy wins over the data
        // folder's.
        JsonResult parsed = ParseFile(path);
        if (!parsed.IsOk())
        {
            result.errors.push_back(std::move(parsed.error));
            continue;
        }
        // The names passed HasJsonExtension, so cutting 5 characters is in range: "Miner.json"
        // gives "Miner".
        result.documents.push_back(
            AssetDocument{name.substr(0, name.size() - 5), std::move(path), std::move(parsed.value)});
    }
    return result;
}

bool Assets::Exists(std::string_view path)
{
    if (!IsValidPath(path))
        return false;
    std::error_code ec;
    return fs::exists(Resolve(path), ec);
}

AssetText Assets::ReadText(std::string_view path)
{
    AssetText result;
    std::string reason;
    if (!IsValidPath(path, &reason))
    {
        result.error = RefusedMessage(path, reason);
        return result;
    }
    // The returned bool is not needed: on failure the error text is filled in, and IsOk tests
    // that.
    ReadFile(path, result.text, result.error);
    return result;
}

void Assets::SetCacheEnabled(bool isEnabled)
{
    State().isCacheEnabled = isEnabled;
    if (!isEnabled)
        State().cache.clear();
}

void Assets::ClearCache()
{
    State().cache.clear();
}

} // namespace engine
