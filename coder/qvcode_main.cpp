#include "qvcode.h"

int main(int argc, char** argv) {
    return qvcode_main(argc, argv);
}
