/*
 * Checks the live services' upgrade lookup, which follows the saved campaign record, and their
 * event totals, which grow by name until flushed. Both tests also count allocations over 100
 * repeated calls, after a first call has done the work that is allowed to allocate.
 */
#include "battle/LiveBattleServices.h"

#include "AllocationCounter.h"
#include "campaign/CampaignData.h"
#include "LogCapture.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"

#include <gtest/gtest.h>

using engine::PreferenceStore;

TEST(LiveBattleServices, UpgradeLevelsComeFromTheCampaignAndAreReadAgainOnlyWhenTheRecordChanges)
{
    LogCapture log;
    PreferenceStore store;
    store.Open(":memory:");
    PreferenceStore::instance = &store;
    engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    // Drops campaign state left in the static fields before loading from the new store.
    CampaignData::ResetToProgramStart();
    CampaignData::Load();
    CampaignData::upgrades[std::string(CampaignData::U_DUDIDARI_ARROW)] = 2;
    CampaignData::Save();

    LiveBattleServices services;
    // This first lookup has to come before the counting starts, since it is the one that may read
    // and allocate.
    EXPECT_EQ(services.GetUpgradeLevel(CampaignData::U_DUDIDARI_ARROW), 2);
    // Asked per shot: once read, the level costs no store read and no allocation.
    alloc_counter::Start();
    for (int i = 0; i < 100; ++i)
        services.GetUpgradeLevel(CampaignData::U_DUDIDARI_ARROW);
    EXPECT_EQ(alloc_counter::Stop(), 0u);

    CampaignData::upgrades[std::string(CampaignData::U_DUDIDARI_ARROW)] = 3;
    CampaignData::Save(); // the armory between battles
    EXPECT_EQ(services.GetUpgradeLevel(CampaignData::U_DUDIDARI_ARROW), 3);

    CampaignData::ResetToProgramStart();
    // The store is a local of this test, so the static pointer must not outlive it.
    PreferenceStore::instance = nullptr;
    engine::Assets::SetDataFolder("");
}

TEST(LiveBattleServices, EventsAreSummedByNameUntilTheBattleFlushesThem)
{
    LiveBattleServices services;
    services.ReportEvent("DamageDealt", 30);
    services.ReportEvent("Kill", 1);
    services.ReportEvent("DamageDealt", 12);
    EXPECT_EQ(services.PendingEventAmount("DamageDealt"), 42);
    EXPECT_EQ(services.PendingEventAmount("Kill"), 1);

    // The name already has its total of 42 here, so the loop measures adding to a known name, not
    // the first report of one.
    alloc_counter::Start();
    for (int i = 0; i < 100; ++i)
        services.ReportEvent("DamageDealt", 1); // a blow in the step writes nothing anywhere
    EXPECT_EQ(alloc_counter::Stop(), 0u);

    services.FlushEvents();
    EXPECT_EQ(services.PendingEventAmount("DamageDealt"), 0);
    EXPECT_EQ(services.PendingEventAmount("Kill"), 0);
}
