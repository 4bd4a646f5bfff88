#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class Animation;
class SkeletonData;

/// A list of animation names that game code plays and asks about many times a frame ("is track 0
/// playing one of the attacks?"). It reads like a vector of strings. Contains() answers by
/// comparing pointers: the names are looked up once in the skeleton data of the animation asked
/// about, and again only after the list changes (every change goes through the calls below, which
/// is why the names cannot be edited one by one in place).
class AnimationNames
{
public:
    AnimationNames() = default;
    AnimationNames(std::initializer_list<std::string> list) : names(list) {}
    AnimationNames(std::vector<std::string> list) : names(std::move(list)) {}
    /// Copies the names; the copy looks them up again for itself.
    AnimationNames(const AnimationNames& other) : names(other.names) {}
    AnimationNames& operator=(const AnimationNames& other);
    AnimationNames& operator=(std::vector<std::string> list);
    AnimationNames& operator=(std::initializer_list<std::string> list);

    // reading
    const std::vector<std::string>& Names() const { return names; }
    operator const std::vector<std::string>&() const { return names; }
    std::vector<std::string>::const_iterator begin() const { return names.begin(); }
    std::vector<std::string>::const_iterator end() const { return names.end(); }
    std::size_t size() const { return names.size(); }
    bool empty() const { return names.empty(); }
    const std::string& front() const { return names.front(); }
    const std::string& back() const { return names.back(); }
    const std::string& operator[](std::size_t i) const { return names[i]; }

    // changing
    void clear();
    void push_back(std::string name);
    void swap(AnimationNames& other);
    void swap(std::vector<std::string>& other);

    /// Whether `animation` is called by one of the names. An animation that is not one of its
    /// skeleton data's own (a copy made in code) is compared by name. The last answer is kept: the
    /// same animation is asked about many times a frame.
    bool Contains(const Animation& animation) const
    {
        return &animation == lastAsked ? lastAnswer : Lookup(animation);
    }

private:
    void Forget()
    {
        resolvedFor = nullptr;
        lastAsked = nullptr;
    }
    void Resolve(const SkeletonData& data) const;
    bool Lookup(const Animation& animation) const;

    std::vector<std::string> names;
    // the names looked up in one skeleton data (null entries for names it lacks); not copied
    static constexpr std::size_t MAX_RESOLVED = 8; // longer lists compare names
    mutable const SkeletonData* resolvedFor = nullptr;
    mutable std::array<const Animation*, MAX_RESOLVED> resolved{};
    mutable const Animation* lastAsked = nullptr;
    mutable bool lastAnswer = false;
};

} // namespace engine
