// The sim tests draw pictures: their font caches are freed after the last test.

#include "support/FontCacheRelease.h"
