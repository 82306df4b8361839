#pragma once

#include <set>

namespace tavro
{
    // Process ids below the given one (children, their children and so on), read
    // from /proc. Lets a test see whether the web view's helper processes go away.
    std::set<int> descendantProcesses (int pid);

    // The ids of the given set that still name a living process.
    std::set<int> stillRunning (const std::set<int>& pids);
}
