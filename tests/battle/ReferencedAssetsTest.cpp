// Every sound and effect the game asks for by name exists: names in the code's calls and in the
// data (sound fields of templates, "Sound" events of skeletons) are checked against the generated
// sound set and the effect templates. A missing one fails with its name and where it is asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Reference
{
    std::string name;
    std::string where; // file that asks for it
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> FilesUnder(const fs::path& root, std::initializer_list<const char*> extensions)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        for (const char* ext : extensions)
            if (entry.is_regular_file() && entry.path().extension() == ext)
                files.push_back(entry.path());
    return files;
}

void Collect(const std::regex& pattern, const fs::path& file, std::vector<Reference>& out)
{
    const std::string text = ReadFile(file);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it)
        out.push_back({(*it)[1].str(), file.string()});
}

/// Sound names the sound player knows: a clip "Name_1.wav" belongs to the sound "Name".
std::set<std::string> GeneratedSounds()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(TORVANE_GENERATED_SOUNDS_DIR))
    {
        const std::string stem = entry.path().stem().string();
        const std::size_t cut = stem.find_last_of('_');
        names.insert(cut == std::string::npos ? stem : stem.substr(0, cut));
    }
    return names;
}

std::set<std::string> EffectTemplates()
{
    std::set<std::string> names;
    const std::regex rootName(R"re(^\s*\{\s*"name"\s*:\s*"([^"]+)")re");
    for (const fs::path& file : FilesUnder(fs::path(TORVANE_ASSETS_DIR) / "Effects", {".json"}))
    {
        std::smatch m;
        const std::string text = ReadFile(file);
        names.insert(std::regex_search(text, m, rootName) ? m[1].str() : file.stem().string());
    }
    return names;
}
} // namespace

TEST(ReferencedAssets, EverySoundAskedForHasClips)
{
    std::vector<Reference> asked;
    const std::regex call(R"re((?:PlayRandomSound|PlaySound|PlayUiSound)\(\s*"([^"]+)")re");
    const std::regex defaultName(R"re(\w*[sS]ound\s*(?:=|\{)\s*"([^"]+)")re"); // painSound = "Pain"
    for (const fs::path& file : FilesUnder(TORVANE_SOURCE_DIR, {".cpp", ".h"}))
    {
        Collect(call, file, asked);
        Collect(defaultName, file, asked);
    }
    const std::regex field(R"re("\w*[sS]ound"\s*:\s*"([^"]+)")re");
    const std::regex soundEvent(R"re("name"\s*:\s*"Sound"[^}]*"string"\s*:\s*"([^"]+)")re");
    for (const fs::path& file : FilesUnder(TORVANE_ASSETS_DIR, {".json"}))
    {
        // Texts and screen layouts name no sounds (a key like "sandbox_sound" is a label).
        const std::string folder = file.parent_path().filename().string();
        if (folder == "Locale" || folder == "Layouts")
            continue;
        Collect(field, file, asked);
        Collect(soundEvent, file, asked);
    }
    ASSERT_FALSE(asked.empty());

    // "Step" is not a clip: the animation-event handler turns it into a footstep for the kind.
    const std::set<std::string> renamedByCode = {"Step"};
    const std::set<std::string> have = GeneratedSounds();
    for (const Reference& r : asked)
        if (!renamedByCode.contains(r.name))
            EXPECT_TRUE(have.contains(r.name))
                << "no clips for the sound \"" << r.name << "\" asked for in " << r.where;
}

TEST(ReferencedAssets, EveryEffectAskedForHasATemplate)
{
    std::vector<Reference> asked;
    const std::regex call(R"re((?:GetEffect|SpawnEffect|GetEffectPrefab)\(\s*"([^"]+)")re");
    for (const fs::path& file : FilesUnder(TORVANE_SOURCE_DIR, {".cpp", ".h"}))
        Collect(call, file, asked);
    ASSERT_FALSE(asked.empty());

    // The health bar falls back to one built in code when the scene has no template for it.
    const std::set<std::string> optional = {"HealthBarCanvas"};
    const std::set<std::string> have = EffectTemplates();
    for (const Reference& r : asked)
        if (!optional.contains(r.name))
            EXPECT_TRUE(have.contains(r.name))
                << "no effect template \"" << r.name << "\" asked for in " << r.where;
}

TEST(ReferencedAssets, EveryTextKeyOfTheLevelsAndTipsHasAnEnglishText)
{
    std::vector<Reference> asked;
    const std::regex levelKey(R"re("(?:title|description|toWin|winMessage)"\s*:\s*"([^"]+)")re");
    for (const fs::path& file : FilesUnder(fs::path(TORVANE_ASSETS_DIR) / "Levels", {".json"}))
        Collect(levelKey, file, asked);
    const std::regex tipKey(R"re("(tip_[a-z_]+)")re");
    for (const fs::path& file : FilesUnder(TORVANE_SOURCE_DIR, {".cpp", ".h"}))
        Collect(tipKey, file, asked);
    ASSERT_FALSE(asked.empty());

    const std::string english = ReadFile(fs::path(TORVANE_ASSETS_DIR) / "Locale" / "English.json");
    for (const Reference& r : asked)
        EXPECT_NE(english.find("\"" + r.name + "\":"), std::string::npos)
            << "no English text for \"" << r.name << "\" asked for in " << r.where;
}
