#pragma once

// A test's own scratch folder: a fresh folder with a name nobody else has, under the system's
// temporary folder ($TMPDIR, else /tmp), removed with everything in it when the object goes.
//
// Several checkouts on one machine run the same tests at the same time, and one run may hold two
// tests of the same name (the cases of a parameterised suite, a repeated test), so a scratch file
// never has a fixed name: it lives in one of these.
//
//     test_support::ScratchFolder folder("menus");
//     options.userDataFolder = folder / "user";
//     std::filesystem::create_directories(folder.Path() / "user" / "saves");

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test_support
{

class ScratchFolder
{
public:
    /// Makes "<temporary folder>/torvane-<label>-XXXXXX", the Xs chosen so that the folder is new.
    /// Throws std::runtime_error when no folder can be made (the test fails, naming the folder).
    explicit ScratchFolder(std::string_view label = "test")
    {
        std::string name = "torvane-";
        for (const char c : label) // a test's or a case's name may hold '/'
            name += c == '/' ? '-' : c;
        const std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("cannot make a scratch folder " + pattern);
        path = buffer.data();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    /// The folder itself.
    const std::filesystem::path& Path() const { return path; }
    /// The path of a file or folder inside it, as text (nothing is made); Path() / name for a path.
    std::string operator/(std::string_view name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

} // namespace test_support
