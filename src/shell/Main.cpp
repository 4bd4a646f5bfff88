#include "platform/Log.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

int main(int argc, char** argv)
{
    CLI::App app{"Torvane: a side-view real-time strategy game"};
    bool showVersion = false;
    app.add_flag("--version", showVersion, "Print the version and exit");
    CLI11_PARSE(app, argc, argv);
    if (showVersion)
    {
        fmt::print("torvane {}\n", TORVANE_VERSION);
        return 0;
    }
    engine::Log("Torvane starting");
    return 0;
}
