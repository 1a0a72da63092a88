#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What every fuzz target shares: a scratch folder of its own, a quiet log and a few checks
// that stop the run loudly (libFuzzer keeps the input that made them fail).
namespace fuzz {

// A folder under /tmp made once per process, ending in '/'. Removed at exit.
const std::string& scratch();
// Writes `size` bytes to `path` (replacing it).
void writeFile(const std::string& path, const uint8_t* data, size_t size);
void writeFile(const std::string& path, const std::string& text);
// The whole file, or empty when it cannot be read.
std::string readFile(const std::string& path);
// Copies a file of the built resources (relative to the resource root) to `path`.
void copyResource(const std::string& name, const std::string& path);
// Silences the engine's log and empties its sink (call once per input).
void quietLog();
// Prints `what` and aborts: a broken property is a finding, like a crash.
[[noreturn]] void fail(const std::string& what);

}  // namespace fuzz
