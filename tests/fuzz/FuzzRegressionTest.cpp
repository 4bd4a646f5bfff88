// Every input a fuzzer ever broke a reader with stays here as a regression input
// (fuzz/regressions/<target>/), and every seed of its corpus: each target reads all of them in every
// build without a broken promise (a target stops the process on one, which fails this test).

#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunOver(const fuzz::Target& target, const std::vector<fs::path>& files)
{
    for (const fs::path& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string bytes = ReadAll(file);
        target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}
} // namespace

TEST(FuzzRegression, EveryTargetReadsItsKeptCrashInputsAndItsSeedsSafely)
{
    for (const fuzz::Target& target : fuzz::Targets())
    {
        SCOPED_TRACE(std::string(target.name));
        RunOver(target, FilesUnder(fs::path(TORVANE_FUZZ_DIR) / "regressions" / std::string(target.name)));
        std::istringstream folders{std::string(target.seedFolders)};
        std::string folder;
        std::size_t seeds = 0;
        while (folders >> folder)
        {
            const std::vector<fs::path> files = FilesUnder(fs::path(TORVANE_PROJECT_DIR) / folder);
            seeds += files.size();
            RunOver(target, files);
        }
        EXPECT_GT(seeds, 0u) << "a target without seeds starts its fuzzing from nothing";
    }
}

TEST(FuzzRegression, TheEmptyInputAndASingleByteAreReadSafelyByEveryTarget)
{
    for (const fuzz::Target& target : fuzz::Targets())
        for (const std::string& bytes : {std::string(), std::string("{"), std::string("\0", 1)})
            target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
