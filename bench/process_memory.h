#pragma once

#include <cstring>
#include <fstream>
#include <string>

// Resident memory figures of this process in MB, from /proc/self/status:
// "VmRSS" (now) or "VmHWM" (the peak).
inline double StatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0 && line.size() > length && line[length] == ':')
            return std::stod(line.substr(length + 1)) / 1024.0;
    }
    return 0;
}

inline double PeakMb()
{
    return StatusMb("VmHWM");
}
