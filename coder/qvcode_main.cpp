/*
 * Passes the platform's arguments to qvcode_main and returns its status.
 */
#include "platform/process.h"
#include "qvcode.h"

int main(int argc, char** argv) {
    const platform::program_arguments arguments = platform::arguments_of(argc, argv);
    return qvcode_main(arguments.count, arguments.values);
}
