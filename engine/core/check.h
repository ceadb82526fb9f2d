// Assertions for programmer errors: a broken promise between two pieces of our own code. The
// message tells the caller what to fix. Bad data from outside is never checked with these; it is
// logged and ignored where it arrives.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ENGINE_CHECK(condition, message)                                                          \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s: %s\n", __FILE__, __LINE__, #condition, \
                         message);                                                                \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
