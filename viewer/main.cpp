#include "common/program/program.h"
#include "viewer/vistaro.h"

int main(int argc, char** argv) {
  return common::runMain(viewer::kVistaro, argc, argv, viewer::runVistaro);
}
