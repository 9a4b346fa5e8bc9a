/*
 * Keeps one process-wide line behind a mutex; readers get their own copy, so a later write cannot
 * change text already handed out.
 */
#include "util/QVRSettingsFileNotice.h"

#include <mutex>

namespace QVRSettingsFileNotice
{
namespace
{
    std::mutex noticeLock;
    std::string noticeOfStart;
} // namespace

void noteThisStart (std::string notice)
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    noticeOfStart = std::move (notice);
}

std::string ofThisStart()
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    return noticeOfStart;
}
} // namespace QVRSettingsFileNotice
