/*
 * Keeps a list of names and its cached lookups in step: a change to the list drops the cache, and
 * the next Lookup() that goes by pointer fills it again.
 */
#include "platform/animation/AnimationNames.h"

#include "platform/animation/Animation.h"
#include "platform/animation/SkeletonData.h"

#include <algorithm>

namespace engine
{

AnimationNames& AnimationNames::operator=(const AnimationNames& other)
{
    // Assigning a list to itself changes no name, so its cached lookups stay valid.
    if (this != &other)
    {
        names = other.names;
        Forget();
    }
    return *this;
}

AnimationNames& AnimationNames::operator=(std::vector<std::string> list)
{
    names = std::move(list);
    Forget();
    return *this;
}

AnimationNames& AnimationNames::operator=(std::initializer_list<std::string> list)
{
    names = list;
    Forget();
    return *this;
}

void AnimationNames::clear()
{
    names.clear();
    Forget();
}

void AnimationNames::push_back(std::string name)
{
    names.push_back(std::move(name));
    Forget();
}

void AnimationNames::swap(AnimationNames& other)
{
    names.swap(other.names);
    // Both lists now hold different names, so both caches must go.
    Forget();
    other.Forget();
}

void AnimationNames::swap(std::vector<std::string>& other)
{
    names.swap(other);
    Forget();
}

void AnimationNames::Resolve(const SkeletonData& data) const
{
    resolvedFor = &data;
    for (std::size_t i = 0; i < names.size() && i < MAX_RESOLVED; ++i)
        resolved[i] = data.FindAnimation(names[i]);
}

bool AnimationNames::Lookup(const Animation& animation) const
{
    bool isNamed = false;
    // With MAX_RESOLVED at 8, a list of 9 names is compared by text, so the loop below never reads
    // past the end of resolved.
    if (!animation.IsOwnedByData() || names.size() > MAX_RESOLVED)
        isNamed = std::any_of(names.begin(), names.end(),
                              [&animation](const std::string& name) { return animation.IsNamed(name); });
    else
    {
        if (resolvedFor != &animation.Data())
            Resolve(animation.Data());
        // A name the data lacks resolved to null, which cannot equal the address of a real
        // animation.
        for (std::size_t i = 0; i < names.size() && !isNamed; ++i)
            isNamed = resolved[i] == &animation;
    }
    // Set as a pair, since Contains() returns lastAnswer only while lastAsked matches.
    lastAsked = &animation;
    lastAnswer = isNamed;
    return isNamed;
}

} // namespace engine
