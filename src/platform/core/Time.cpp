#include "platform/core/Time.h"

#include <chrono>

namespace engine
{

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
}

} // namespace engine
