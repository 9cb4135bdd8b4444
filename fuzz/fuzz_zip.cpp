// libFuzzer target: see fuzz::readAsZip in fuzz/drivers.h for what it runs and checks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/drivers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = fuzz::readAsZip({data, size});
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_zip: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
