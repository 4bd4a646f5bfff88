/*
 * Checks how the tuned values follow a JSON settings file, and who hears when they change. A test
 * makes a RemoteSettings on a file in a scratch folder, sets it as the global instance and then
 * creates the RemoteTuningVariables, which takes its first values from it. Later changes go
 * through Write and then Reload, and the tests read the outcome straight after Reload without
 * running a frame. The settings object is local to the test while the instance pointer is global,
 * so the fixture clears that pointer at the end.
 */
#include "shell/flow/RemoteTuningVariables.h"

#include "EngineFixture.h"
#include "LogCapture.h"
#include "platform/core/GameObject.h"
#include "platform/services/RemoteSettings.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace engine;

namespace
{
class RemoteTuningTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Chooses the path without making a file, so a test that does not call Write runs with no
        // settings at all.
        path = folder / "remote-settings.json";
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        RemoteSettings::instance = nullptr;
    }
    // Replaces the whole file, so a key left out of the new text is gone. The temporary stream
    // closes at the end of the statement, which puts the text on disk before a Reload.
    void Write(const std::string& text) { std::ofstream(path) << text; }
    // Counts log lines that begin with this text, one for each update applied. The spelling has to
    // match the logged line exactly.
    int Updates() const
    {
        return static_cast<int>(std::count_if(
            log.Lines().begin(), log.Lines().end(),
            [](const std::string& l) { return l.find("Remote tuning: endessDeadsAdFrequency") == 0; }));
    }

    test_support::ScratchFolder folder{"remote-tuning"};
    std::filesystem::path path;
    LogCapture log;
};

/// Counts the updates it hears.
class Counter final : public RemotelyTunedOf<Counter>
{
public:
    void RemoteVariablesUpdated() override { ++*heard; }
    // Must be set before the first update arrives, since it is followed without a null check.
    int* heard = nullptr;
};
} // namespace

TEST_F(RemoteTuningTest, EveryVariableKeepsItsDefaultWithoutSettings)
{
    RemoteSettings settings(path.string()); // no file
    RemoteSettings::instance = &settings;
    const RemoteTuningVariables& values = *RemoteTuningVariables::Create();
    EXPECT_EQ(values.endessDeadsAdFrequency, 2);
    EXPECT_FALSE(values.isChristmas);
    EXPECT_FALSE(values.deadsThemeOnMainMenu);
    EXPECT_FALSE(values.isShowingDravelinFullScreenAd);
    EXPECT_FALSE(values.isShowingDravelinPopupAd);
    EXPECT_TRUE(values.isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(values.amazonLink, "None");
}

TEST_F(RemoteTuningTest, TheFirstObjectStaysInChargeAndHearsEachUpdateOnce)
{
    Write(R"({"isForcingsUsersThroughShopInCampaign": false, "endessDeadsAdFrequency": 5,
              "amazonLink": "https://example.com/store", "deadsThemeOnMainMenu": "yes"})");
    RemoteSettings settings(path.string());
    RemoteSettings::instance = &settings;
    RemoteTuningVariables* first = RemoteTuningVariables::Create();
    EXPECT_FALSE(first->isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(first->endessDeadsAdFrequency, 5);
    EXPECT_EQ(first->amazonLink, "https://example.com/store");
    EXPECT_FALSE(first->deadsThemeOnMainMenu) << "a value of the wrong type keeps the default";
    ASSERT_EQ(Updates(), 1);

    // A scene loaded again makes another one: it does not take over nor subscribe.
    GameObject::Create("Again")->AddComponent<RemoteTuningVariables>();
    EXPECT_EQ(RemoteTuningVariables::instance, first);
    Write(R"({"isForcingsUsersThroughShopInCampaign": true})");
    settings.Reload();
    // One line comes from Create and one from Reload; a second subscribed object would have made
    // it three.
    EXPECT_EQ(Updates(), 2);
    EXPECT_TRUE(first->isForcingsUsersThroughShopInCampaign);
    EXPECT_EQ(first->amazonLink, "None") << "a key gone from the settings falls back to its default";
}

TEST_F(RemoteTuningTest, ListenersHearLaterUpdatesUntilTheirObjectGoes)
{
    RemoteSettings settings(path.string());
    RemoteSettings::instance = &settings;
    RemoteTuningVariables::Create();
    int kept = 0, gone = 0;
    GameObject* keptObject = GameObject::Create("Kept");
    keptObject->AddComponent<Counter>()->heard = &kept;
    GameObject* goneObject = GameObject::Create("Gone");
    goneObject->AddComponent<Counter>()->heard = &gone;
    // The tuning object itself is not in this count: the two are the Counters.
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 2);
    EXPECT_EQ(kept + gone, 0) << "only later updates are told";
    settings.Reload();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(gone, 1);
    GameObject::Destroy(goneObject);
    // Destroy takes effect in the course of a frame, so one has to run before the listener is gone
    // from the count.
    FrameLoop::RunFrame(FRAME_SECONDS);
    EXPECT_EQ(RemoteTuningVariables::ListenerCount(), 1);
    settings.Reload();
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(gone, 1);
}

TEST_F(RemoteTuningTest, TheMainMenuDecorationFollowsItsSwitch)
{
    RemoteSettings settings(path.string());
    RemoteSettings::instance = &settings;
    RemoteTuningVariables::Create();
    GameObject* decoration = GameObject::Create("Decoration");
    GameObject* holder = GameObject::Create("Holder");
    // Inactive while the component is added, so that its decoration is set before activation lets
    // it act on the switch.
    holder->SetActive(false);
    holder->AddComponent<DeadsThemeForMainMenu>()->decoration = decoration;
    holder->SetActive(true);
    EXPECT_FALSE(decoration->IsActiveSelf());
    Write(R"({"deadsThemeOnMainMenu": true})");
    settings.Reload();
    EXPECT_TRUE(decoration->IsActiveSelf());
}
