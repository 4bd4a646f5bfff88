// The one list of level kinds: the class a level file names in "levelKind". Special levels join it
// with one line each.

#include "battle/Level.h"
#include "campaign/GiantBossLevel.h"
#include "campaign/ScriptedLevels.h"
#include "campaign/Tutorial.h"
#include "endless_deads/EndlessDeads.h"
#include "tournament/TournamentLevel.h"

#include <array>

namespace
{
// Each instantiation has the same plain signature, which lets KINDS hold them as function
// pointers. T must derive from Level and be default-constructible.
template <class T> std::unique_ptr<Level> Make()
{
    return std::make_unique<T>();
}

struct Kind
{
    std::string_view name;
    std::unique_ptr<Level> (*make)();
};

// The count is written out and has to grow with the list: an eleventh entry under 10 does not
// compile.
constexpr std::array<Kind, 10> KINDS = {{
    {"Level", &Make<Level>},
    {"TournamentLevel", &Make<TournamentLevel>},
    {"SuperDeathMatchLevel", &Make<SuperDeathMatchLevel>},
    {"EndlessDeads", &Make<EndlessDeads>},
    {"Tutorial", &Make<Tutorial>},
    {"AmbushLevel", &Make<AmbushLevel>},
    {"LastAmbushLevel", &Make<LastAmbushLevel>},
    {"SwordmanCounterLevel", &Make<SwordmanCounterLevel>},
    {"ArenaLevel", &Make<ArenaLevel>},
    {"GiantBossLevel", &Make<GiantBossLevel>},
}};
} // namespace

// The match is exact and case-sensitive. An unknown or empty kind gives null, which the caller
// must handle.
std::unique_ptr<Level> Level::CreateKind(std::string_view kind)
{
    for (const Kind& entry : KINDS)
        if (entry.name == kind)
            return entry.make();
    return nullptr;
}

// Names come in table order, and the views point at string literals, so they outlive the vector.
std::vector<std::string_view> Level::KindNames()
{
    std::vector<std::string_view> names;
    for (const Kind& entry : KINDS)
        names.push_back(entry.name);
    return names;
}
