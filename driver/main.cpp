/*
 * Passes the command line unchanged to runDriver, whose result becomes the exit status.
 */
#include "driver/driver.h"

int main(int argc, char** argv) {
  return solvane::runDriver(argc, argv);
}
