#include "ProcessTree.h"

#include <juce_core/juce_core.h>

#include <map>

namespace tavro
{
    namespace
    {
        // pid -> parent pid for every process visible now. The parent is the
        // fourth field of /proc/<pid>/stat, after the command name in brackets
        // (which may itself hold spaces and brackets, hence the last ')').
        std::multimap<int, int> childrenByParent()
        {
            std::multimap<int, int> children;

            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            {
                const auto name = entry.getFile().getFileName();

                if (! name.containsOnly ("0123456789"))
                    continue;

                const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
                const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");

                if (fields.size() > 2)
                    children.emplace (fields[2].getIntValue(), name.getIntValue());
            }

            return children;
        }
    }

    std::set<int> descendantProcesses (int pid)
    {
        const auto children = childrenByParent();
        std::set<int> found;
        std::vector<int> toVisit { pid };

        while (! toVisit.empty())
        {
            const auto parent = toVisit.back();
            toVisit.pop_back();

            for (auto [it, end] = children.equal_range (parent); it != end; ++it)
                if (found.insert (it->second).second)
                    toVisit.push_back (it->second);
        }

        return found;
    }

    std::set<int> stillRunning (const std::set<int>& pids)
    {
        std::set<int> alive;

        for (const auto pid : pids)
        {
            // A zombie has been reaped by nobody yet, but it runs no more code.
            const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
            const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart().substring (0, 1);

            if (state.isNotEmpty() && state != "Z")
                alive.insert (pid);
        }

        return alive;
    }
}
