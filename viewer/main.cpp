#include "platform/platform.h"
#include "viewer/vistaro.h"

int main(int argc, char** argv) {
  return platform::runMain(viewer::kVistaro, argc, argv, viewer::runVistaro);
}
