// The entry point.
#include "app/process.hpp"
#include "app/run.hpp"

int main(int argc, char** argv) {
    drivlet::exit_process(drivlet::run(argc, argv));
}
