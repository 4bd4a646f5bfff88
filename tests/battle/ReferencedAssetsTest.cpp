// Every sound, effect and attachment the game asks for by name exists: names in the code's calls and
// in the data (sound fields of templates, "Sound" events of skeletons, the levels' music, the units'
// equipment slots) are checked against the generated sound set, the effect templates and the
// skeletons' skins. A missing one fails with its name and where it is asked for.

#include "platform/audio/SoundFile.h"
#include "platform/data/Json.h"

#include <gtest/gtest.h>

#include <map>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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

/// Sound names the sound player knows: a clip "Name_1.wav" (or ".ogg") belongs to the sound "Name".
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
        {
            EXPECT_TRUE(have.contains(r.name))
                << "no clips for the sound \"" << r.name << "\" asked for in " << r.where;
        }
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
        {
            EXPECT_TRUE(have.contains(r.name))
                << "no effect template \"" << r.name << "\" asked for in " << r.where;
        }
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

TEST(ReferencedAssets, EveryShippedLevelHasItsBriefingAndWinTexts)
{
    const fs::path localeFile = fs::path(TORVANE_ASSETS_DIR) / "Locale" / "English.json";
    const engine::JsonResult english = engine::Json::Parse(ReadFile(localeFile), localeFile.string());
    ASSERT_TRUE(english.IsOk()) << english.error;
    const std::vector<fs::path> levels = FilesUnder(fs::path(TORVANE_ASSETS_DIR) / "Levels", {".json"});
    ASSERT_FALSE(levels.empty());
    for (const fs::path& file : levels)
    {
        const engine::JsonResult level = engine::Json::Parse(ReadFile(file), file.string());
        ASSERT_TRUE(level.IsOk()) << level.error;
        // The briefing scroll shows the title, story and goal; a tournament round's opponent has
        // the last word on its win screen instead of the level.
        std::vector<const char*> fields = {"title", "description", "toWin"};
        if (file.parent_path().filename() != "Tournament")
            fields.push_back("winMessage");
        for (const char* field : fields)
        {
            const engine::Json* key = level.value.Find(field);
            if (!key || !key->IsString() || key->AsString().empty())
            {
                ADD_FAILURE() << file.filename() << " has no \"" << field << "\" text key";
                continue;
            }
            const engine::Json* text = english.value.Find(key->AsString());
            EXPECT_TRUE(text && text->IsString() && !text->AsString().empty())
                << file.filename() << ": \"" << key->AsString() << "\" has no English text";
        }
    }
}

TEST(ReferencedAssets, EveryLevelsMusicHasALoop)
{
    std::vector<Reference> asked;
    const std::regex music(R"re("backgroundMusic"\s*:\s*"([^"]+)")re");
    for (const fs::path& file : FilesUnder(fs::path(TORVANE_ASSETS_DIR) / "Levels", {".json"}))
        Collect(music, file, asked);
    ASSERT_FALSE(asked.empty());
    for (const Reference& r : asked)
        EXPECT_TRUE(engine::SoundFile::Find(fs::path(TORVANE_GENERATED_SOUNDS_DIR) / "Music", r.name))
            << "no music loop \"" << r.name << "\" asked for in " << r.where;
}

namespace
{
/// Attachment names per skeleton and slot, from every skin of the skeleton's file.
using SlotAttachments = std::map<std::string, std::set<std::string>, std::less<>>;

SlotAttachments AttachmentsOf(const std::string& skeletonName)
{
    SlotAttachments slots;
    const fs::path file = fs::path(TORVANE_ASSETS_DIR) / "Skeletons" / (skeletonName + ".json");
    const engine::JsonResult document = engine::Json::Parse(ReadFile(file), file.string());
    EXPECT_TRUE(document.IsOk()) << document.error;
    if (const engine::Json* skins = document.value.Find("skins"); skins && skins->IsObject())
        for (const engine::JsonMember& skin : skins->Members())
            if (skin.value.IsObject())
                for (const engine::JsonMember& slot : skin.value.Members())
                    if (slot.value.IsObject())
                        for (const engine::JsonMember& attachment : slot.value.Members())
                            slots[slot.key].insert(attachment.key);
    return slots;
}

/// Depth-first search of a template for the first behaviour with `key`.
const engine::Json* FindBehaviourKey(const engine::Json& object, std::string_view key)
{
    if (const engine::Json* behaviours = object.Find("behaviours"); behaviours && behaviours->IsArray())
        for (const engine::Json& behaviour : behaviours->Items())
            if (const engine::Json* value = behaviour.Find(key))
                return value;
    if (const engine::Json* children = object.Find("children"); children && children->IsArray())
        for (const engine::Json& child : children->Items())
            if (const engine::Json* value = FindBehaviourKey(child, key))
                return value;
    return nullptr;
}
} // namespace

TEST(ReferencedAssets, EveryAttachmentAskedForIsInItsSkeleton)
{
    // The unit's equipment fields and the skeleton slots they fill.
    const std::pair<const char*, const char*> equipment[] = {
        {"slot_weapon", "weapon"}, {"slot_helm", "helm"},      {"slot_arrow1", "Arrow1"},
        {"slot_bag", "bag"},       {"slot_quiver", "Quiver1"},
    };
    int checked = 0;
    for (const fs::path& file : FilesUnder(fs::path(TORVANE_ASSETS_DIR) / "Units", {".json"}))
    {
        const engine::JsonResult document = engine::Json::Parse(ReadFile(file), file.string());
        ASSERT_TRUE(document.IsOk()) << document.error;
        const engine::Json* skeletonName = FindBehaviourKey(document.value, "skeletonName");
        if (!skeletonName)
            continue; // a unit drawn with shapes (statues, barricades) has no slots
        const SlotAttachments slots = AttachmentsOf(skeletonName->AsString());
        for (const auto& [field, slot] : equipment)
            if (const engine::Json* value = FindBehaviourKey(document.value, field);
                value && value->IsString() && !value->AsString().empty())
            {
                ++checked;
                const auto it = slots.find(slot);
                EXPECT_TRUE(it != slots.end() && it->second.contains(value->AsString()))
                    << "no attachment \"" << value->AsString() << "\" in slot \"" << slot << "\" of the skeleton \""
                    << skeletonName->AsString() << "\", asked for by " << field << " in " << file.string();
            }
    }
    EXPECT_GT(checked, 0);

    // The selection stars the code puts over a unit's head, in the slot "root" of every figure.
    std::vector<Reference> stars;
    const std::regex star(R"re("(Star\w*)")re");
    Collect(star, fs::path(TORVANE_SOURCE_DIR) / "battle" / "UnitActions.cpp", stars);
    ASSERT_FALSE(stars.empty());
    for (const char* skeleton : {"Humanoid", "Giant", "Minion"})
    {
        const SlotAttachments slots = AttachmentsOf(skeleton);
        for (const Reference& r : stars)
        {
            const auto it = slots.find("root");
            EXPECT_TRUE(it != slots.end() && it->second.contains(r.name))
                << "no attachment \"" << r.name << "\" in slot \"root\" of " << skeleton << ", asked for in "
                << r.where;
        }
    }
}

TEST(ReferencedAssets, EveryBodyOfTheBattlePassesThroughTheOthers)
{
    // Units pass through each other and blows push by force: no body a template builds may be
    // pushed by contacts, or the battle would hand it to the solver (and shove units apart).
    // The body's own block: the braces around its "type" with no other block inside. Found by hand,
    // since a regex walking the whole block recurses once per character and overflows the stack of
    // a sanitizer build on the larger templates.
    const std::regex bodyType(R"re("type"\s*:\s*"Rigidbody2D")re");
    int bodies = 0;
    for (const fs::path& file : FilesUnder(TORVANE_ASSETS_DIR, {".json"}))
    {
        const std::string text = ReadFile(file);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), bodyType); it != std::sregex_iterator(); ++it)
        {
            const size_t at = static_cast<size_t>(it->position());
            const size_t open = text.find_last_of("{}", at);
            const size_t close = text.find_first_of("{}", at);
            if (open == std::string::npos || text[open] != '{' || close == std::string::npos || text[close] != '}')
                continue; // a "type" inside a block that holds other blocks is not a body's settings
            ++bodies;
            const std::string_view block(text.data() + open, close - open + 1);
            EXPECT_NE(block.find(R"("hasContactResponse": false)"), std::string_view::npos)
                << file.string() << ": a Rigidbody2D without \"hasContactResponse\": false";
        }
    }
    EXPECT_GT(bodies, 10);
}
