// What the kernel says of this process's memory and disk traffic, for the benchmarks.
#pragma once

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when there is none.
long StatusKb(const char* key);
// A line of /proc/self/io in bytes ("write_bytes:"); 0 when there is none.
long long IoBytes(const char* key);
