#include "qvdecode.h"

int main(int argc, char** argv) {
    return qvdecode_main(argc, argv);
}
