/*
 * Supplies the wall clock, the device uptime and the boot id, lets the uptime and id be pinned,
 * and resets the whole clock state. Uptimes can be compared only within one boot, so the uptime
 * and its id are overridden as a pair.
 */
#include "platform/core/Time.h"

#include <chrono>
#include <fstream>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <time.h>
#define TORVANE_HAS_BOOT_CLOCK 1
#endif

namespace engine
{

namespace
{
std::string uptimeOverrideBootId; // empty: the device's own clock
std::int64_t uptimeOverride = 0;

// The kernel's id of this boot, read once: it changes exactly when the device restarts.
const std::string& SystemBootId()
{
    static const std::string id = []
    {
        std::string line;
#ifdef TORVANE_HAS_BOOT_CLOCK
        std::ifstream file("/proc/sys/kernel/random/boot_id");
        // If the file cannot be read, the line stays empty and so does the id, as on platforms
        // without the boot clock.
        std::getline(file, line);
#endif
        return line;
    }();
    return id;
}
} // namespace

std::int64_t Time::DeviceUptimeSeconds()
{
    // The id, not the number, tells whether the override is on, so an uptime of 0 can be pinned
    // too.
    if (!uptimeOverrideBootId.empty())
        return uptimeOverride;
#ifdef TORVANE_HAS_BOOT_CLOCK
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<std::int64_t>(now.tv_sec);
#endif
    return 0;
}

std::string_view Time::DeviceBootId()
{
    // The returned view points into the stored override, so it must not be kept across a change of
    // the override or a Reset.
    if (!uptimeOverrideBootId.empty())
        return uptimeOverrideBootId;
    if (utcOverride >= 0)
        return {};
    return SystemBootId();
}

void Time::SetDeviceClockOverride(std::int64_t uptimeSeconds, std::string_view bootId)
{
    uptimeOverride = uptimeSeconds;
    uptimeOverrideBootId = bootId;
}

std::int64_t Time::UtcNowSeconds()
{
    if (utcOverride >= 0)
        return utcOverride;
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Time::Reset()
{
    gameTime = fixedTime = realTime = 0.0;
    frameTime = realFrameTime = 0.f;
    timeScale = 1.f;
    frameCount = fixedStepCount = 0;
    isInFixedStep = false;
    utcOverride = -1;
    uptimeOverride = 0;
    uptimeOverrideBootId.clear();
}

} // namespace engine
