// Every test program keeps what the game writes into its user data folder (the services' logs, a
// store opened where the game keeps it) in a scratch folder of its own, made when the program starts
// and removed when it ends; never in the developer's own data folder, where a player's progress is.
// A test that needs a data folder of its own still sets TORVANE_DATA_HOME for itself.

#include "ScratchFolder.h"

#include <cstdlib>
#include <optional>

namespace
{

struct TestDataHome
{
    TestDataHome()
    {
        if (std::getenv("TORVANE_DATA_HOME"))
            return; // the caller chose one
        folder.emplace("data-home");
        setenv("TORVANE_DATA_HOME", folder->Path().c_str(), 1);
    }

    std::optional<test_support::ScratchFolder> folder;
};

const TestDataHome testDataHome;

} // namespace
