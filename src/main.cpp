#include "app/run.hpp"

int main(int argc, char** argv) {
    return drivlet::run(argc, argv);
}
