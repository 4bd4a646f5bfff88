// torvane-synth <out-folder>: writes the game's generated sound set (effects and music loops).

#include "SoundSet.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

int main(int argc, char** argv)
{
    CLI::App app{"Generates Torvane's sound effects and music loops as WAVE files"};
    std::string outFolder;
    app.add_option("out-folder", outFolder, "Folder to write the clips into (created if missing)")
        ->required();
    // On bad arguments or a help request this macro prints the message and returns from main with
    // the parser's exit code.
    CLI11_PARSE(app, argc, argv);

    std::string error;
    int files = 0;
    // Failure text goes to stderr with exit code 1, so calling scripts can detect it.
    if (!synth::GenerateSoundSet(outFolder, error, files))
    {
        fmt::print(stderr, "torvane-synth: {}\n", error);
        return 1;
    }
    fmt::print("torvane-synth: wrote {} clips to {}\n", files, outFolder);
    return 0;
}
