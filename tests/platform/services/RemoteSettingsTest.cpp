/*
 * Exercises settings read from a JSON file, where each getter takes the caller's default and
 * returns it when the key is missing or holds the wrong type. Values are loaded on construction
 * and change only on Reload, which then calls the listeners in the order they were added. Fixture
 * files cover reading and bad input, while scratch files are rewritten in mid-test to show when
 * new values take effect. LogCapture collects the messages that the tests expect.
 */
#include "platform/services/RemoteSettings.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::RemoteSettings;
using test_support::LogCapture;
using test_support::ScratchFolder;

namespace
{

// Ends with a slash, so a file name can be appended directly.
const std::string FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/store/";

// Shared by the recording listeners as their context, so one list shows the order of calls across
// all of them.
struct Calls
{
    std::vector<std::string> order;
};

// A listener receives just the untyped pointer given to AddListener, so it must be registered with
// a Calls object for this cast to hold.
void RecordFirst(void* context)
{
    static_cast<Calls*>(context)->order.push_back("first");
}
void RecordSecond(void* context)
{
    static_cast<Calls*>(context)->order.push_back("second");
}

} // namespace

TEST(RemoteSettings, ValuesOfTheRightTypeAreReadAndEverythingElseGetsTheDefault)
{
    // Created before the settings, so messages logged while the constructor loads the file are
    // captured too.
    LogCapture log;
    RemoteSettings settings(FIXTURES + "remote-settings.json");
    // Each default here differs from the expected value, such as 2 against 3, so silently falling
    // back to it would fail the check.
    EXPECT_EQ(settings.GetInt("endessDeadsAdFrequency", 2), 3);
    EXPECT_TRUE(settings.GetBool("deadsThemeOnMainMenu", false));
    EXPECT_FALSE(settings.GetBool("isForcingsUsersThroughShopInCampaign", true));
    EXPECT_EQ(settings.GetString("amazonLink", "None"), "https://example.invalid/store");

    // Missing keys and wrong types read the caller's default.
    EXPECT_FALSE(settings.GetBool("isShowingDravelinPopupAd", false));
    EXPECT_FALSE(settings.GetBool("isChristmas", false));
    EXPECT_EQ(settings.GetInt("tooBig", 7), 7);
    EXPECT_EQ(settings.GetInt("fraction", 7), 7);
    // This key holds the number 3, as read above. Asked for as a string it gives the default, not
    // "3": values are not converted between types.
    EXPECT_EQ(settings.GetString("endessDeadsAdFrequency", "x"), "x");
    EXPECT_EQ(settings.GetInt("nested", 7), 7);
    EXPECT_TRUE(log.HasLineWith({"isChristmas", "true or false"}));
    EXPECT_TRUE(log.HasLineWith({"tooBig", "int range"}));
    EXPECT_TRUE(log.HasLineWith({"nested", "ignored"}));
}

TEST(RemoteSettings, MissingOrBadFileGivesEveryDefaultWithAClearMessage)
{
    struct Case
    {
        const char* file;
        std::vector<std::string> messageParts;
    };
    const Case cases[] = {
        {"no-such-file.json", {"no-such-file.json", "default"}},
        {"remote-settings-malformed.json", {"remote-settings-malformed.json", "malformed", "line"}},
        {"remote-settings-not-object.json", {"remote-settings-not-object.json", "object", "array"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        LogCapture log;
        RemoteSettings settings(FIXTURES + c.file);
        // Loading fails again here and the result says so, yet the getters below go on answering
        // with the caller's defaults.
        EXPECT_FALSE(settings.Reload());
        EXPECT_EQ(settings.GetInt("endessDeadsAdFrequency", 2), 2);
        EXPECT_TRUE(settings.GetBool("isForcingsUsersThroughShopInCampaign", true));
        EXPECT_EQ(settings.GetString("amazonLink", "None"), "None");
        EXPECT_TRUE(log.HasLineWith(c.messageParts));
    }
}

TEST(RemoteSettings, ReloadReadsNewValuesAndNotifiesListenersInOrder)
{
    ScratchFolder folder;
    LogCapture log;
    test_support::WriteWholeFile(folder / "remote-settings.json", R"({"endessDeadsAdFrequency": 4})");
    RemoteSettings settings(folder / "remote-settings.json");
    Calls calls;
    settings.AddListener(RecordFirst, &calls);
    settings.AddListener(RecordSecond, &calls);
    settings.AddListener(RecordFirst, &calls); // twice: still one subscription
    EXPECT_TRUE(calls.order.empty()) << "adding a listener does not call it";

    test_support::WriteWholeFile(folder / "remote-settings.json", R"({"endessDeadsAdFrequency": 5})");
    EXPECT_EQ(settings.GetInt("endessDeadsAdFrequency", 2), 4) << "values change only on Reload";
    EXPECT_TRUE(settings.Reload());
    EXPECT_EQ(settings.GetInt("endessDeadsAdFrequency", 2), 5);
    // Had the repeated AddListener made a second subscription, this would read first, second,
    // first.
    EXPECT_EQ(calls.order, (std::vector<std::string>{"first", "second"}));

    // A subscription is identified by function and context together, and one removal is enough
    // although the pair was added twice.
    settings.RemoveListener(RecordFirst, &calls);
    calls.order.clear();
    settings.Reload();
    EXPECT_EQ(calls.order, std::vector<std::string>{"second"});
}

TEST(RemoteSettings, AListenerMayRemoveItselfWhileBeingNotified)
{
    // Carries a pointer to the settings because the callback gets no other way to reach them.
    struct SelfRemover
    {
        RemoteSettings* settings;
        int calls = 0;
        static void OnUpdate(void* context)
        {
            auto* self = static_cast<SelfRemover*>(context);
            ++self->calls;
            // Changes the listener list while Reload is still going through it; the listener added
            // after this one must still be called in the same round.
            self->settings->RemoveListener(OnUpdate, context);
        }
    };
    LogCapture log;
    RemoteSettings settings(FIXTURES + "remote-settings.json");
    SelfRemover remover{&settings};
    Calls calls;
    settings.AddListener(SelfRemover::OnUpdate, &remover);
    settings.AddListener(RecordSecond, &calls);
    // The first reload calls both listeners, the second only the remaining one, which gives one
    // call for the remover and two for the recorder.
    settings.Reload();
    settings.Reload();
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"second", "second"}));
}

TEST(RemoteSettings, DefaultFileIsInTheUserDataFolder)
{
    ScratchFolder folder;
    // Has to be set before the settings are constructed without a path, since that is when the
    // folder is looked up.
    test_support::ScopedEnv home("TORVANE_DATA_HOME", folder.Path().c_str());
    test_support::WriteWholeFile(folder / "remote-settings.json", R"({"amazonLink": "None-but-set"})");
    RemoteSettings settings;
    EXPECT_EQ(settings.Path(), folder / "remote-settings.json");
    EXPECT_EQ(settings.GetString("amazonLink", "None"), "None-but-set");
}
