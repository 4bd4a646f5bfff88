// The source tree's layers: every project include points down. The engine layer's folders stack
// core < physics, input < data < audio, draw < animation, ui < services, none of them includes the
// game, and only the shell's sound player and scene flow are reachable from the game among the shell's
// folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::set<std::string> GAME = {"battle",     "units",       "control", "campaign",
                                    "endless_deads", "tournament", "economy"};

/// The folder a source file belongs to, as the layers name it: "platform/core", "shell/sound",
/// "battle", ...
std::string LayerOf(const std::string& relativePath)
{
    const fs::path path(relativePath);
    auto part = path.begin();
    const std::string top = part->string();
    if (top != "platform" && top != "shell")
        return top;
    ++part;
    if (part == path.end() || std::next(part) == path.end())
        return top; // a file right in the folder
    return top + "/" + part->string();
}

/// What each layer may include, besides itself.
const std::map<std::string, std::set<std::string>>& Allowed()
{
    static const std::map<std::string, std::set<std::string>> allowed = [] {
        std::map<std::string, std::set<std::string>> a;
        a["platform/core"] = {};
        a["platform/physics"] = {"platform/core"};
        a["platform/input"] = {"platform/core"};
        a["platform/data"] = {"platform/core", "platform/physics"};
        a["platform/audio"] = {"platform/core"};
        a["platform/draw"] = {"platform/core", "platform/physics", "platform/data"};
        a["platform/animation"] = {"platform/core", "platform/physics", "platform/data", "platform/draw"};
        a["platform/ui"] = {"platform/core", "platform/physics", "platform/input", "platform/data",
                            "platform/draw"};
        a["platform/services"] = {"platform/core", "platform/data"};
        std::set<std::string> engine;
        for (const auto& [layer, below] : a)
            engine.insert(layer);
        a["platform/sdl"] = engine;
        a["platform/web"] = engine; // the browser build's page side, beside the SDL half
        a["platform/web"].insert("platform/sdl");
        a["shell/sound"] = engine;
        a["shell/flow"] = engine;
        a["shell/flow"].insert("shell/sound");
        std::set<std::string> game = engine;
        game.insert("shell/sound");
        game.insert("shell/flow");
        game.insert(GAME.begin(), GAME.end());
        for (const std::string& folder : GAME)
            a[folder] = game;
        return a;
    }();
    return allowed;
}
} // namespace

TEST(SourceLayers, EveryProjectIncludePointsDown)
{
    const fs::path root = TORVANE_SOURCE_DIR;
    std::vector<std::string> faults;
    int filesRead = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const std::string layer = LayerOf(file);
        const auto rule = Allowed().find(layer);
        if (rule == Allowed().end())
            continue; // the shell's app and scenes may include anything
        ++filesRead;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line))
        {
            if (line.rfind("#include \"", 0) != 0)
                continue;
            const std::string included = line.substr(10, line.find('"', 10) - 10);
            const std::string target = LayerOf(included);
            if (target == layer || rule->second.count(target))
                continue;
            faults.push_back(file + " includes " + included);
        }
    }
    EXPECT_GT(filesRead, 100);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

TEST(SourceLayers, TheEngineLayerIsFoldersOnly)
{
    // A file dropped right into platform/ would belong to no layer and escape the rule above.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TORVANE_SOURCE_DIR) / "platform"))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " belongs in one of the engine layer's folders";
}
