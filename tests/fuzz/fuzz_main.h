#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// What each fuzz target provides to the shared seeded random loop in fuzz_main.cpp: the libFuzzer
// entry point and its dictionary of input pieces.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Implemented by each fuzz target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Pieces of valid input the random loop splices together (tokens, whole seeds).
const std::vector<std::string>& fuzzDictionary();
