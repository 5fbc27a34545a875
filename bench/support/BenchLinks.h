// The link list the window's benchmarks load and save.
#pragma once

#include <cstddef>

#include "model/Link.h"

// Links as a user's list holds them after a while: about a quarter each still local,
// downloading, finished, and finished with an error; URLs of about 60 bytes.
CLinkArray MakeBenchLinks(std::size_t n);
