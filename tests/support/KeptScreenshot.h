#pragma once

// Screenshots the tests take are kept for a look in <build>/screenshots. A test renders into its
// own scratch folder and reads the picture from there; only then is a copy kept, written beside its
// place under a name of its own and renamed into it, so that a run beside this one (a test of the
// same name, another run of the same build) never reads or writes half a picture.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace test_support
{

/// <build>/screenshots, beside the test programs' folder.
inline std::filesystem::path ScreenshotFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
}

/// Keeps a copy of the picture at `rendered` as ScreenshotFolder() / `name`. Returns false (and
/// keeps nothing) when it cannot; a picture kept for a look is no part of what a test checks.
inline bool KeepScreenshot(const std::filesystem::path& rendered, const std::string& name)
{
    const std::filesystem::path folder = ScreenshotFolder();
    const std::filesystem::path kept = folder / name;
    const std::filesystem::path part = folder / ("." + name + "." + std::to_string(getpid()) + ".part");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::copy_file(rendered, part, std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        std::filesystem::rename(part, kept, error);
    if (!error)
        return true;
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    return false;
}

} // namespace test_support
