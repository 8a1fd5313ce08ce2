// Wine's signal.h, and the UCRT's sig_atomic_t that it lacks.
#pragma once

#include_next <signal.h>

typedef int sig_atomic_t;
