#include "app/batch.h"

#include <cstring>
#include <iostream>

namespace kelvanor::app {

bool IsBatchCommandLine(int argc, char **argv) {
  return argc > 1 && std::strcmp(argv[1], "--batch") == 0;
}

int RunBatch(int argc, char **argv) {
  (void)argc;
  (void)argv;
  std::cerr << "kelvanor: the batch mode is not available yet\n";
  return 2;
}

}  // namespace kelvanor::app
