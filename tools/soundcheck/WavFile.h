#pragma once
#include <string>
#include <vector>

// Writes interleaved samples (-1..1) as a 16-bit PCM WAV file; false when it can't.
bool WriteWav(const std::string& pPath, const std::vector<float>& pSamples, int pChannels, int pRate);
