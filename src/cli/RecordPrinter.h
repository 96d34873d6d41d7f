#pragma once
// The record as `qrmux show` prints it for people (scripts take the JSON form).

#include <ostream>

#include "config/MuxConfig.h"

void PrintRecordText(std::ostream& out, const MuxConfig& cfg);
