#pragma once

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace tavro
{
    // Redirects the process's standard error (file descriptor 2) into a temporary
    // file until finish() or destruction, so a test can read exactly what was
    // written there. A file rather than a pipe: a long write cannot block.
    class StandardErrorCapture
    {
    public:
        StandardErrorCapture()
            : file (std::tmpfile())
        {
            std::cerr.flush();
            std::fflush (stderr);

            if (file != nullptr)
            {
                savedDescriptor = ::dup (2);
                ::dup2 (::fileno (file), 2);
            }
        }

        ~StandardErrorCapture()
        {
            restore();

            if (file != nullptr)
                std::fclose (file);
        }

        // Ends the capture and returns everything written meanwhile.
        std::string finish()
        {
            restore();

            std::string text;

            if (file == nullptr)
                return text;

            std::rewind (file);

            char buffer[4096];

            for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
                text.append (buffer, n);

            return text;
        }

    private:
        void restore()
        {
            if (savedDescriptor < 0)
                return;

            std::cerr.flush();
            std::fflush (stderr);
            ::dup2 (savedDescriptor, 2);
            ::close (savedDescriptor);
            savedDescriptor = -1;
        }

        std::FILE* file = nullptr;
        int savedDescriptor = -1;

        StandardErrorCapture (const StandardErrorCapture&) = delete;
        StandardErrorCapture& operator= (const StandardErrorCapture&) = delete;
    };
}
