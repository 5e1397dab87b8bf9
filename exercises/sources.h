#pragma once

// The question sources behind the melody and rhythm front ends.

#include "exercises/melodydb.h"
#include "exercises/melodymaker.h"
#include "exercises/rhythmgen.h"
