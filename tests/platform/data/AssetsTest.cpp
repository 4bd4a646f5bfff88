/*
 * Loads documents, texts and whole folders through the static Assets calls and compares both
 * contents and exact error texts, so a changed wording fails here. The data folder, overlay, cache
 * switch and log settings last for the whole process, as does the environment variable that can
 * name the folder; the fixture sets what a test needs and clears it afterwards. Tests that must
 * change files work in a scratch folder, so the shared fixtures stay as they are.
 */
#include "platform/data/Assets.h"

#include "platform/core/Log.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Assets;

namespace
{

const std::string FIXTURE_DATA = std::string(TORVANE_FIXTURES_DIR) + "/assets/data";

// Every test starts from an explicit fixture folder and leaves the choice to be made again afterwards.
class AssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        // Taken out of the environment so that a value set by the calling shell cannot change what
        // a test sees.
        unsetenv("TORVANE_DATA_DIR");
        Assets::SetDataFolder(FIXTURE_DATA);
    }

    void TearDown() override
    {
        unsetenv("TORVANE_DATA_DIR");
        Assets::SetCacheEnabled(false);
        Assets::SetOverlayFolder("");
        Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }
};

// Joins name and path as in "Miner=Units/Miner.json", so one comparison covers which documents
// were loaded, their paths and their order.
std::vector<std::string> Names(const engine::AssetFolder& folder)
{
    std::vector<std::string> names;
    for (const engine::AssetDocument& document : folder.documents)
        names.push_back(document.name + "=" + document.path);
    return names;
}

} // namespace

TEST_F(AssetsTest, DataFolderComesFromTheOptionThenTheEnvironmentThenBesideTheExecutable)
{
    const std::string elsewhere = std::string(TORVANE_FIXTURES_DIR) + "/json";
    setenv("TORVANE_DATA_DIR", elsewhere.c_str(), 1);
    Assets::SetDataFolder(FIXTURE_DATA);
    EXPECT_EQ(Assets::GetDataFolder(), FIXTURE_DATA);

    // An empty option counts as none given and drops the earlier choice, so the environment gets
    // its turn.
    Assets::SetDataFolder("");
    EXPECT_EQ(Assets::GetDataFolder(), elsewhere);
    // The message starts with the file and the place in it, which also shows that the file was
    // read from the folder the variable names.
    EXPECT_TRUE(Assets::LoadJson("trailing_comma").error.starts_with("trailing_comma.json:3:19:"));

    unsetenv("TORVANE_DATA_DIR");
    Assets::SetDataFolder("");
    // The link to the running program, as Linux provides it; the expected folder therefore does
    // not depend on the working directory.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(Assets::GetDataFolder(), (exe.parent_path() / "data").string());
}

TEST_F(AssetsTest, TheChosenFolderIsLoggedOnce)
{
    std::vector<std::string> lines;
    engine::SetLogSink([](engine::LogLevel, std::string_view text, void* out)
                       { static_cast<std::vector<std::string>*>(out)->emplace_back(text); },
                       &lines);
    // Set again after the sink is in place, because the choice made in SetUp came before it. The
    // three calls that follow use the folder and must add no line.
    Assets::SetDataFolder(FIXTURE_DATA);
    Assets::GetDataFolder();
    Assets::LoadJson("Units/Miner");
    Assets::Exists("Units");
    engine::SetLogSink(nullptr, nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"data folder: " + FIXTURE_DATA + " (set by option)"}));
}

TEST_F(AssetsTest, LoadsJsonByPathWithOrWithoutTheExtension)
{
    for (const char* path : {"Units/Miner", "Units/Miner.json"})
    {
        const engine::JsonResult result = Assets::LoadJson(path);
        ASSERT_TRUE(result.IsOk()) << result.error;
        EXPECT_EQ(result.value.Find("health")->AsInt(), 60);
    }
}

TEST_F(AssetsTest, MissingAssetsNameThePathAndTheDataFolder)
{
    // LoadJson adds .json before it reports, so the message names the file that was looked for.
    EXPECT_EQ(Assets::LoadJson("Units/Wizard").error,
              "Units/Wizard.json: not found in the data folder '" + FIXTURE_DATA + "'");
    EXPECT_EQ(Assets::ReadText("Text/Missing.txt").error,
              "Text/Missing.txt: not found in the data folder '" + FIXTURE_DATA + "'");
    EXPECT_EQ(Assets::ReadText("Units").error, "Units: is a folder, not a file");
    // A folder load gathers its failures in a list, since several files can fail; a missing folder
    // is one entry.
    EXPECT_EQ(Assets::LoadFolder("Levels").errors,
              (std::vector<std::string>{"Levels: not found in the data folder '" + FIXTURE_DATA + "'"}));

    // A data folder that does not exist is accepted here and reported by the load, with its own
    // wording.
    Assets::SetDataFolder("/nonexistent/torvane-data");
    EXPECT_EQ(Assets::LoadJson("Units/Miner").error,
              "Units/Miner.json: not found: the data folder '/nonexistent/torvane-data' does not exist");
}

TEST_F(AssetsTest, PathsThatCouldLeaveTheDataFolderAreRefused)
{
    struct Case
    {
        const char* path;
        const char* reason;
    };
    // Some paths break more than one rule, and the expected text fixes which one is reported: the
    // path with backslashes also holds '..', yet the backslash is named.
    const Case cases[] = {
        {"", "the path is empty"},
        {"../outside", "'..' is not allowed"},
        {"Units/../../outside", "'..' is not allowed"},
        {"Units/..", "'..' is not allowed"},
        {"/etc/passwd", "absolute paths are not allowed"},
        {"Units\\..\\..\\outside", "use '/' between parts, not '\\'"},
        {"C:/Windows/win", "':' is not allowed (drive letters and URLs are refused)"},
        {"./Units/Miner", "'.' parts are not allowed"},
        {"Units//Miner", "the path has an empty part ('//' or a trailing '/')"},
        {"Units/", "the path has an empty part ('//' or a trailing '/')"},
    };
    // The refusal has to hold for each way in, not just for the check itself: LoadJson repeats the
    // reason, and the other calls fail too.
    for (const Case& c : cases)
    {
        std::string reason;
        EXPECT_FALSE(Assets::IsValidPath(c.path, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(Assets::LoadJson(c.path).error,
                  std::string("asset path '") + c.path + "' refused: " + c.reason);
        EXPECT_FALSE(Assets::ReadText(c.path).IsOk()) << c.path;
        EXPECT_FALSE(Assets::LoadFolder(c.path).IsOk()) << c.path;
        EXPECT_FALSE(Assets::Exists(c.path)) << c.path;
    }
    // The file beside the data folder is really there: only the check keeps it out.
    EXPECT_TRUE(std::filesystem::exists(FIXTURE_DATA + "/../outside.json"));
    EXPECT_TRUE(Assets::IsValidPath("Units/Sub/Hidden.json"));
    EXPECT_TRUE(Assets::IsValidPath("Units/..Miner")); // dots inside a name are fine
}

TEST_F(AssetsTest, FolderListingIsSortedSkipsOtherFilesAndSubfolders)
{
    const engine::AssetFolder units = Assets::LoadFolder("Units");
    EXPECT_TRUE(units.IsOk());
    EXPECT_EQ(Names(units), (std::vector<std::string>{"Archer=Units/Archer.json", "Giant=Units/Giant.json",
                                                      "Miner=Units/Miner.json"}));
    // Position 1 is Giant only because the list is sorted by name.
    EXPECT_EQ(units.documents[1].value.Find("health")->AsInt(), 900);
}

TEST_F(AssetsTest, AnOverlayFolderIsReadFirstAndJoinsTheListings)
{
    Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/assets/overlay");
    EXPECT_EQ(Assets::LoadJson("Units/Giant").value.Find("health")->AsInt(), 1200)
        << "the overlay's file wins";
    EXPECT_TRUE(Assets::LoadJson("Units/Miner").IsOk()) << "files it lacks come from the data folder";
    EXPECT_TRUE(Assets::Exists("Units/Zed.json"));
    const engine::AssetFolder units = Assets::LoadFolder("Units");
    // Giant is listed once, with the overlay's content, and Zed, which only the overlay has, takes
    // its place in the sorted list.
    EXPECT_EQ(Names(units), (std::vector<std::string>{"Archer=Units/Archer.json", "Giant=Units/Giant.json",
                                                      "Miner=Units/Miner.json", "Zed=Units/Zed.json"}));
    EXPECT_EQ(units.documents[1].value.Find("health")->AsInt(), 1200);

    Assets::SetOverlayFolder("");
    EXPECT_EQ(Assets::LoadJson("Units/Giant").value.Find("health")->AsInt(), 900);
    EXPECT_FALSE(Assets::Exists("Units/Zed.json"));
}

TEST_F(AssetsTest, ADamagedFileInAFolderIsReportedAndTheOthersStillLoad)
{
    // One result carries both the documents that loaded and the errors, so a caller has to look at
    // the two lists.
    const engine::AssetFolder damaged = Assets::LoadFolder("Damaged");
    EXPECT_EQ(Names(damaged), (std::vector<std::string>{"Good=Damaged/Good.json"}));
    EXPECT_EQ(damaged.errors, (std::vector<std::string>{"Damaged/Bad.json:1:12: trailing comma before '}'"}));
}

TEST_F(AssetsTest, ReadsOtherTextAssetsAndAnswersExists)
{
    const engine::AssetText hello = Assets::ReadText("Text/Hello.txt");
    ASSERT_TRUE(hello.IsOk()) << hello.error;
    EXPECT_EQ(hello.text, "Hello, world\n");
    EXPECT_TRUE(Assets::Exists("Units/Miner.json"));
    EXPECT_TRUE(Assets::Exists("Units"));
    EXPECT_FALSE(Assets::Exists("Units/Miner")); // taken as given: no extension is added
}

TEST_F(AssetsTest, CachedDocumentsAreReusedUntilTheCacheIsCleared)
{
    const test_support::ScratchFolder folder("assets-cache");
    // The stream is a temporary and closes at the end of the statement, so the text is written out
    // before the next load.
    const auto write = [&](const char* text) { std::ofstream(folder / "Item.json") << text; };
    write(R"({"version": 1})");
    Assets::SetDataFolder(folder.Path().string());

    EXPECT_EQ(Assets::LoadJson("Item").value.Find("version")->AsInt(), 1);
    write(R"({"version": 2})");
    EXPECT_EQ(Assets::LoadJson("Item").value.Find("version")->AsInt(), 2); // off by default: read afresh

    Assets::SetCacheEnabled(true);
    // This load fills the cache; the file changes to 3 afterwards, but the answer stays 2 until
    // the cache is cleared.
    EXPECT_EQ(Assets::LoadJson("Item").value.Find("version")->AsInt(), 2);
    write(R"({"version": 3})");
    EXPECT_EQ(Assets::LoadJson("Item.json").value.Find("version")->AsInt(),
              2); // same document, either spelling
    Assets::ClearCache();
    EXPECT_EQ(Assets::LoadJson("Item").value.Find("version")->AsInt(), 3);
}

TEST_F(AssetsTest, AFileLargerThanTheLimitIsRefusedBeforeItIsReadWhole)
{
    const test_support::ScratchFolder folder("big-data");
    std::filesystem::create_directories(folder / "Levels");
    {
        // A valid document just over the limit: the size alone refuses it.
        std::ofstream file(folder.Path() / "Levels" / "Huge.json", std::ios::binary);
        // The spaces alone fill the limit and the two brackets put the file two bytes over it. The
        // inner block closes the stream before the load.
        file << "[" << std::string(Assets::MAX_FILE_BYTES, ' ') << "]";
    }
    std::ofstream(folder.Path() / "Levels" / "Small.json") << "{}";
    Assets::SetDataFolder(folder.Path().string());
    const engine::JsonResult huge = Assets::LoadJson("Levels/Huge");
    EXPECT_EQ(huge.error, "Levels/Huge.json: the data file is larger than 4 MiB (the limit)");
    const engine::AssetFolder levels = Assets::LoadFolder("Levels");
    EXPECT_EQ(Names(levels), (std::vector<std::string>{"Small=Levels/Small.json"}));
    EXPECT_EQ(levels.errors, std::vector<std::string>{huge.error});
}
