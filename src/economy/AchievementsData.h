#pragma once

#include "platform/data/JsonEnum.h"

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// The 41 achievements: the built-in table of titles, descriptions and game-services ids, and the
/// set the player has unlocked.
///
/// Game code that detects a goal calls `Unlock`. An achievement unlocks once and never locks again;
/// each unlock is saved at once under "achievements" and queued for the pop-up, which takes the queue
/// one announcement at a time (`TakePendingAnnouncement`). The queue lives in memory only. Unlocks stay
/// on the device: the game services are never told.
///
/// Stored form: {"achievementsUnlocked": {"PHALANX": true, ...}}, one member per unlocked achievement,
/// named by its type's value name. Names this build doesn't know are kept and written back.
///
/// Class-level state; main thread only.
class AchievementsData
{
public:
    /// Every achievement, by value; stored by value name.
    enum class AchievementType
    {
        FINISH_NORMAL = 0,
        FINISH_HARD = 1,
        FINISH_INSANE = 2,
        FIRST_KILL_AS_RURIDUZUZE = 3,
        FIRST_KILL_AS_ARCHER = 4,
        FIRST_KILL_AS_ZOVUVAZI = 5,
        FIRST_KILL_AS_ZAVAZEZO = 6,
        FIRST_KILL_AS_GIANT = 7,
        DAMAGE_FROM_BEHIND = 8,
        THROW_A_SPEAR = 9,
        SWORD_JUMP = 10,
        DROP_OFF_GOLD = 11,
        MAX_POPULATION = 12,
        EIGHT_MINERS = 13,
        PHALANX = 14,
        ARCHER_CLAN = 15,
        FULL_MINER = 16,
        FULL_DUDIDARI = 17,
        FULL_RURIDUZUZE = 18,
        FULL_ZOVUVAZI = 19,
        FULL_ZAVAZEZO = 20,
        FULL_STATUE = 21,
        FULL_GIANT = 22,
        DONT_NEED_NO_UPGRADES = 23,
        WIN_NORMAL_CROWN = 24,
        WIN_HARD_CROWN = 25,
        WIN_INSANE_CROWN = 26,
        UNLOCK_ALL_AVATARS = 27,
        UNLOCK_DUDIDARI_AVATAR = 28,
        UNLOCK_ZOVUVAZI_AVATAR = 29,
        UNLOCK_ZAVAZEZO_AVATAR = 30,
        UNLOCK_GIANT_AVATAR = 31,
        ENDLESS_DEAD_1_DAY = 32,
        ENDLESS_DEAD_5_DAY = 33,
        ENDLESS_DEAD_10_DAY = 34,
        ENDLESS_DEAD_20_DAY = 35,
        ENDLESS_DEAD_KILL_100 = 36,
        ENDLESS_DEAD_KILL_1000 = 37,
        ENDLESS_DEAD_KILL_ZAD_WITH_USER = 38,
        ENDLESS_DEAD_BARRICADE = 39,
        ENDLESS_DEAD_DOVIREZ_LIVES = 40,
    };

    /// Number of achievements.
    static constexpr int ACHIEVEMENT_TYPE_COUNT = 41;

    /// Every type with its stored name, in value order.
    static const std::array<engine::EnumName<AchievementType>, ACHIEVEMENT_TYPE_COUNT> ACHIEVEMENT_TYPE_NAMES;

    /// Name table for records and readers.
    friend std::span<const engine::EnumName<AchievementType>> JsonEnumNames(AchievementType)
    {
        return ACHIEVEMENT_TYPE_NAMES;
    }

    /// One row of the built-in table.
    struct Achievement
    {
        AchievementType type = AchievementType::FINISH_NORMAL;
        std::string name;         ///< title, in English
        std::string description;  ///< in English
        std::string googlePlayId; ///< the game-services id (18 characters; configuration)
    };

    /// Preference-store key of the unlocked set.
    static constexpr std::string_view SAVE_KEY = "achievements";
    /// Folder of the achievements' pictures; a picture is named by its type's value name.
    static constexpr std::string_view PICTURE_FOLDER = "Achievements/";

    // state -----------------------------------------------------------------------------------------

    /// The built-in table: type value name to its row. Filled by `InitAchievementDescriptions`.
    static inline std::map<std::string, Achievement, std::less<>> achievements;
    /// Type value name to whether it is unlocked (saved). May hold names of other builds.
    static inline std::map<std::string, bool, std::less<>> achievementsUnlocked;
    /// A stored record has been read into `achievementsUnlocked`.
    static inline bool isLoaded = false;

    // table -----------------------------------------------------------------------------------------

    /// Fills `achievements` with the 41 rows.
    static void InitAchievementDescriptions();
    /// The value name of `type` ("PHALANX").
    static std::string_view TypeName(AchievementType type);
    /// The row of `type`, filling the table first when needed. The reference lives until the table is
    /// filled again.
    static const Achievement& GetAchievement(AchievementType type);
    /// The picture resource of `type`: "Achievements/" + value name.
    static std::string GetPicturePath(AchievementType type);

    // save/load -------------------------------------------------------------------------------------

    /// Fills the table; then, when "achievements" is stored, replaces the unlocked set with it and marks
    /// the data loaded. Without a record the data stays unloaded. A damaged record (not JSON, not an
    /// object, "achievementsUnlocked" not an object) reads as nothing unlocked and returns false; a
    /// single member that is not a bool is dropped with a warning and the others are kept. Problems
    /// are logged. Precondition: a preference store is set (`PreferenceStore::instance`).
    static bool Load();
    /// Writes the unlocked set under "achievements" and flushes the store.
    static void Save();

    // unlocking -------------------------------------------------------------------------------------

    /// Unlocks `achievement` once: loads when needed; nothing more when it is already unlocked.
    /// Otherwise marks it, logs "Unlock: <name>", saves, queues its announcement and calls
    /// `announcementShower`.
    static void Unlock(AchievementType achievement);
    /// Whether the achievement named `achievement` (a type value name) is unlocked; loads when needed.
    static bool IsUnlocked(std::string_view achievement);
    /// Whether `achievement` is unlocked; loads when needed.
    static bool IsUnlocked(AchievementType achievement) { return IsUnlocked(TypeName(achievement)); }
    /// Called after the player signs in to the game services: loads when needed. Unlocks stay on the
    /// device; nothing is sent.
    static void SyncWithGooglePlay();

    // announcements (the pop-up shows them one after another) ---------------------------------------

    /// Whether an unlock waits to be announced.
    static bool HasPendingAnnouncement() { return !pendingAnnouncements.empty(); }
    /// The oldest unlock not yet announced, removed from the queue; empty when none waits.
    static std::optional<AchievementType> TakePendingAnnouncement();
    /// Called after each unlock is queued: the pop-up installs it to show the queue (null: nobody shows).
    using AnnouncementShower = void (*)();
    static inline AnnouncementShower announcementShower = nullptr;

    // tests -----------------------------------------------------------------------------------------

    /// Puts every class-level field back to its program-start value and empties the queue.
    static void ResetToProgramStart();

private:
    static inline std::deque<AchievementType> pendingAnnouncements; // oldest first, each type once
};
