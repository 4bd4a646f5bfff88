/*
 * Checks loading of per-language text tables, lookup with fallback, filling of numbered
 * placeholders, and comparison of a language with English. Most tests load a fixture folder while
 * a log capture is active, then compare the returned texts, the last error and the logged lines.
 * Lookup goes from the chosen language to English to the key itself, so a caller gets some text
 * even after a failed load. One test runs on the real asset tables instead of fixtures.
 */
#include "platform/data/Localization.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::Localization;
using engine::TextArg;
using test_support::LogCapture;

namespace
{

// Has to stay above TABLES, which is built from it: globals in one file are initialised from top
// to bottom.
const std::string LOCALE_FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/locale/";
const std::string TABLES = LOCALE_FIXTURES + "tables";

} // namespace

// The three rows walk down the fallback chain one step at a time. The capture starts before Load
// so that nothing logged from then on is missed.
TEST(Localization, TextFallsBackFromTheLanguageToEnglishToTheKey)
{
    LogCapture log;
    Localization texts;
    ASSERT_TRUE(texts.Load(TABLES, "French")) << texts.LastError();

    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Play", "Jouer"},                                       // in French
        {"Next ad available in", "Next ad available in"},        // only in English
        {"Watch An Ad To Earn Gems", "Watch An Ad To Earn Gems"} // nowhere: the key itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts.Get(c.key), c.expected) << c.key;
    // True although French lacks the key, because a text found through English counts. Only a key
    // that is in neither table gives false.
    EXPECT_TRUE(texts.HasText("Next ad available in"));
    EXPECT_FALSE(texts.HasText("Watch An Ad To Earn Gems"));
    EXPECT_TRUE(log.HasLineWith({"Next ad available in", "French", "English"}));
    EXPECT_TRUE(log.HasLineWith({"Watch An Ad To Earn Gems", "showing the key"}));
}

// Three rounds over two missing keys make six lookups but only two log lines. This keeps a text
// that is drawn again and again from flooding the log.
TEST(Localization, EachMissingKeyWarnsOnlyOnce)
{
    LogCapture log;
    Localization texts;
    ASSERT_TRUE(texts.Load(TABLES, "French"));
    for (int i = 0; i < 3; ++i)
    {
        texts.Get("Watch An Ad To Earn Gems");
        texts.Get("Next ad available in");
    }
    EXPECT_EQ(log.lines.size(), 2u);
}

// The same key warns when French is loaded. With English it is found at the first step, so nothing
// is logged.
TEST(Localization, EnglishNeedsNoSecondTable)
{
    LogCapture log;
    Localization texts;
    ASSERT_TRUE(texts.Load(TABLES, "English"));
    EXPECT_EQ(texts.Get("Next ad available in"), "Next ad available in");
    EXPECT_TRUE(log.lines.empty());
}

// Format looks up the pattern by key and then fills it, while the static FormatText takes the
// pattern itself and needs no loaded table. Placeholders go by number, so they can change order or
// repeat: NightSummary uses argument 0 twice.
TEST(Localization, FormatFillsNumberedPlaceholders)
{
    LogCapture log;
    Localization texts;
    ASSERT_TRUE(texts.Load(TABLES, "English"));
    EXPECT_EQ(texts.Format("GemReward", 12), "You won 12 gems!");
    EXPECT_EQ(texts.Format("NightSummary", 4, "37"), "Night 4: 37 of the dead fell, 4 nights survived");
    EXPECT_EQ(texts.Format("Braces", 150), "Costs {150} gems");

    struct Case
    {
        const char* pattern;
        std::vector<TextArg> args;
        const char* expected;
    };
    // Whatever can't be filled stays in the text as written. Doubled braces stand for one literal
    // brace, so {{0}} gives {0} and the argument is not used.
    const Case cases[] = {
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"{0} and {1}", {"only"}, "only and {1}"}, // missing argument stays as written
        {"{name} and {}", {"x"}, "{name} and {}"}, // not numbered placeholders
        {"open {0", {"x"}, "open {0"},             // unclosed
        {"{{0}} literal", {"x"}, "{0} literal"},   // escaped braces
        {"{0}{0}", {2.5}, "2.52.5"},               // a repeat and a float
        {"{0}", {-7LL}, "-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::FormatText(c.pattern, c.args), c.expected) << c.pattern;
    // A placeholder without an argument is also logged, with the pattern and the number that was
    // lacking.
    EXPECT_TRUE(log.HasLineWith({"{0} and {1}", "argument {1}"}));
}

// Each kind of bad table makes Load return false, and the same details have to appear both in
// LastError and in the log. Get still works afterwards and returns the key.
TEST(Localization, BadTablesNameTheFileAndWhatIsWrong)
{
    struct Case
    {
        const char* folder;
        std::vector<std::string> messageParts;
    };
    const Case cases[] = {
        {"malformed", {"malformed/Locale/English.json", "line 4"}},
        {"not-text", {"not-text/Locale/English.json", "\"minutes\"", "expected a text string", "number"}},
        {"not-object", {"not-object/Locale/English.json", "expected an object", "array"}},
        {"no-such-folder", {"no-such-folder/Locale/English.json", "cannot open"}},
    };
    for (const Case& c : cases)
    {
        // Adds the folder to the message of any check that fails in this round, since all rows
        // share the same lines.
        SCOPED_TRACE(c.folder);
        LogCapture log;
        Localization texts;
        EXPECT_FALSE(texts.Load(LOCALE_FIXTURES + c.folder, "English"));
        for (const std::string& part : c.messageParts)
            EXPECT_NE(texts.LastError().find(part), std::string::npos) << texts.LastError();
        EXPECT_TRUE(log.HasLineWith(c.messageParts));
        EXPECT_EQ(texts.Get("Play"), "Play");
    }
}

// False from Load does not mean there are no texts: the error names the file of the missing
// language, and lookups still answer.
TEST(Localization, MissingLanguageKeepsEnglishAndReportsTheFile)
{
    LogCapture log;
    Localization texts;
    EXPECT_FALSE(texts.Load(TABLES, "Klingon"));
    EXPECT_NE(texts.LastError().find("Locale/Klingon.json"), std::string::npos);
    EXPECT_EQ(texts.Get("Play"), "Play");
}

// The name becomes part of a file path, so slashes, dots that climb out, spaces and an empty name
// are refused.
TEST(Localization, LanguageNamesThatLeaveTheFolderAreRefused)
{
    for (const char* bad : {"../tables/Locale/English", "", "French/..", "a b"})
    {
        SCOPED_TRACE(bad);
        LogCapture log;
        Localization texts;
        EXPECT_FALSE(texts.Load(TABLES, bad));
        // Expects 'not valid' and not 'cannot open', which shows that the name itself was refused
        // and not just a file that wasn't found.
        EXPECT_NE(texts.LastError().find("not valid"), std::string::npos) << texts.LastError();
        EXPECT_EQ(texts.Get("Play"), "Play") << "English still loads";
    }
}

// Each fixture language has one kind of difference: French lacks a key, German has the extra key
// 'Plya', and Spanish changes the placeholders of NightSummary. The other lists have to stay
// empty, so one fault is not reported twice.
TEST(Localization, CheckListsKeysMissingFromALanguageAndKeysEnglishLacks)
{
    EXPECT_EQ(Localization::AvailableLanguages(TABLES),
              (std::vector<std::string>{"English", "French", "German", "Spanish"}));

    engine::LocaleCheck french = Localization::CheckAgainstEnglish(TABLES, "French");
    EXPECT_TRUE(french.error.empty()) << french.error;
    EXPECT_EQ(french.missingKeys, std::vector<std::string>{"Next ad available in"});
    EXPECT_TRUE(french.unknownKeys.empty());
    EXPECT_TRUE(french.placeholderMismatches.empty());

    engine::LocaleCheck german = Localization::CheckAgainstEnglish(TABLES, "German");
    EXPECT_TRUE(german.missingKeys.empty());
    EXPECT_EQ(german.unknownKeys, std::vector<std::string>{"Plya"});
    EXPECT_TRUE(german.placeholderMismatches.empty());

    engine::LocaleCheck spanish = Localization::CheckAgainstEnglish(TABLES, "Spanish");
    EXPECT_TRUE(spanish.missingKeys.empty());
    EXPECT_EQ(spanish.placeholderMismatches, std::vector<std::string>{"NightSummary"});

    // A table that can't be parsed is reported through the error field of the result.
    engine::LocaleCheck broken = Localization::CheckAgainstEnglish(LOCALE_FIXTURES + "malformed", "English");
    EXPECT_NE(broken.error.find("line 4"), std::string::npos) << broken.error;
}

// Runs on the shipped tables, so it can fail after a change to a text file with no change in code.
// English is checked against itself as well, which still catches a table that doesn't load.
TEST(Localization, EveryShippedLanguageHasEveryEnglishKey)
{
    const std::string assets = TORVANE_ASSETS_DIR;
    std::vector<std::string> languages = Localization::AvailableLanguages(assets);
    // Skips instead of failing when there are no tables, so the tests can run without the assets.
    if (languages.empty())
        GTEST_SKIP() << "no language tables in " << assets << "/Locale yet";
    // Fatal, because without English there is nothing to compare the other languages with.
    ASSERT_NE(std::find(languages.begin(), languages.end(), "English"), languages.end());
    for (const std::string& language : languages)
    {
        engine::LocaleCheck check = Localization::CheckAgainstEnglish(assets, language);
        EXPECT_TRUE(check.error.empty()) << check.error;
        EXPECT_TRUE(check.missingKeys.empty()) << language << " lacks " << check.missingKeys.size()
                                               << " keys, first \"" << check.missingKeys.front() << '"';
        EXPECT_TRUE(check.unknownKeys.empty())
            << language << " has keys English lacks, first \"" << check.unknownKeys.front() << '"';
        EXPECT_TRUE(check.placeholderMismatches.empty())
            << language << " changes the placeholders of \"" << check.placeholderMismatches.front() << '"';
    }
}

// The inner block destroys the object while the static pointer still refers to it. The destructor
// has to reset that pointer, or later users would reach a dead object.
TEST(Localization, InstanceIsClearedWhenItsObjectGoes)
{
    {
        Localization texts;
        Localization::instance = &texts;
    }
    EXPECT_EQ(Localization::instance, nullptr);
}
