// libFuzzer target: see fuzz::checkWindowsNames in fuzz/drivers.h for what it checks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = fuzz::checkWindowsNames({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_windows_names: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
